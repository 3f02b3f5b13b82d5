#pragma once

// Programs run from a shell in a pane of a tmux server of the test's own.

#include <sys/types.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/launch.h"
#include "support/output_files.h"
#include "support/program_run.h"
#include "support/screen_model.h"

std::string output_of(const std::string& command);

// A program started from a shell in a pane: the shell notes the terminal's
// modes before and after, the program's process id and its exit status.
// With job control the program is a job of the shell's, which a stop gives
// the terminal back to: the shell then notes the modes (modes.stopped) and
// continues the job in the foreground once the file "continue" is there.
class PaneRun {
 public:
  enum class Shell { plain, job_control };

  PaneRun(const std::string& program, const Environment& settings, Shell shell = Shell::plain) {
    folder_ = std::filesystem::path(scratch_path("pane")).parent_path().string();
    for (const char* file :
         {"status", "status.part", "modes.before", "modes.after", "modes.stopped", "continue", "program.pid"}) {
      std::filesystem::remove(folder_ + "/" + file);
    }
    std::ofstream script(path("run.sh"));
    script << "cd '" << folder_ << "'\n"
           << "ulimit -c 0\n"
           << "printf 'before the program\\n'\n"
           << "stty -g > modes.before\n"
           << (shell == Shell::job_control ? "set -m\n" : "");
    // No graphical session and no settings of the caller's.
    // A terminal that takes 24-bit colour, unless the settings take that out.
    Environment pane_settings = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"TMUX", ""}, {"COLORTERM", "truecolor"}};
    pane_settings.insert(pane_settings.end(), settings.begin(), settings.end());
    // A file of its own, so that the shell's word about the job stays short.
    std::ofstream invocation(path("program.sh"));
    invocation << "exec sh -c 'echo $$ > program.pid; exec env -i \"$@\"' sh";
    for (const std::string& variable : program_environment(pane_settings)) invocation << ' ' << shell_quoted(variable);
    invocation << ' ' << shell_quoted(program_path(program)) << "\n";
    script << "sh program.sh\n";
    if (shell == Shell::job_control) {
      script << "stty -g > modes.part && mv modes.part modes.stopped\n"
             << "while [ ! -e continue ]; do sleep 0.05; done\n"
             << "fg\n";
    }
    script << "echo $? > status.part\n"
           << "stty -g > modes.after\n"
           << "mv status.part status\n"
           << "exec sleep 600\n";
  }

  std::string path(const std::string& name) const { return folder_ + "/" + name; }
  bool ended() const { return std::filesystem::exists(path("status")); }
  std::string status() const { return file_contents(path("status")); }
  pid_t program() const { return std::atoi(file_contents(path("program.pid")).c_str()); }

 private:
  std::string folder_;
};

// A tmux server of the test's own with one pane that runs a script.
class Tmux {
 public:
  Tmux(int columns, int rows, const PaneRun& run) {
    static int servers = 0;
    socket_ = "vga-terminal-test-" + std::to_string(getpid()) + "-" + std::to_string(++servers);
    // tmux will not start a session inside another one's pane otherwise.
    unsetenv("TMUX");
    tmux("new-session -d -s test -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " \"sh '" +
         run.path("run.sh") + "'\"");
  }
  ~Tmux() { tmux("kill-server"); }

  std::string tmux(const std::string& arguments) const {
    return output_of("tmux -L " + socket_ + " -f /dev/null " + arguments + " 2>&1");
  }
  void send_keys(const std::string& keys) const { tmux("send-keys -t test " + keys); }
  void resize(int columns, int rows) const {
    tmux("resize-window -t test -x " + std::to_string(columns) + " -y " + std::to_string(rows));
  }
  std::string pane(const std::string& format) const {
    std::string value = tmux("display-message -p -t test '" + format + "'");
    return value.substr(0, value.find('\n'));
  }
  ScreenModel screen() const {
    int columns = std::stoi(pane("#{pane_width}"));
    int rows = std::stoi(pane("#{pane_height}"));
    ScreenModel screen(columns, rows);
    screen.apply(tmux("capture-pane -p -e -N -t test"));
    return screen;
  }

 private:
  std::string socket_;
};

std::vector<std::string> file_lines(const std::string& path);

// Once picshow's palette bursts have come, its frame loop polls the keyboard.
bool shows_colours_off_the_grey(const Tmux& tmux);

// Starts picshow's frame loop; the dump comes at the wait after a person's Esc.
std::string picshow_until_escape(const std::string& dump_path);

// Esc, then once picshow waits after it, the key that ends it: typed at once,
// the two would be Alt and the second.
void end_picshow(const Tmux& tmux, const std::string& dump_path);

void expect_terminal_given_back(const Tmux& tmux, const PaneRun& run, const std::string& status);

// A way out of a run in a pane: keys typed, or else a signal sent; and the
// status the shell then shows.
struct WayOut {
  std::string name;
  std::string keys;
  int signal_number;
  std::string status;
};

void take(const WayOut& way_out, const Tmux& tmux, const PaneRun& run);
