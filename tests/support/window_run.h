#pragma once

// One program in a window of its own, driven with real key events typed with
// xdotool and grabbed with ImageMagick's import.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/eventually.h"
#include "support/launch.h"
#include "support/output_files.h"
#include "support/program_run.h"
#include "support/window_grab.h"
#include "support/x_server.h"

// Runs a command to its end; its standard output, or none when it failed.
std::optional<std::string> run_command(std::vector<std::string> arguments);

// One program in a window of its own, started in a folder of the test's own.
class WindowRun {
 public:
  // settings are added to the environment; a setting with an empty value is
  // taken out of it instead.
  WindowRun(const std::string& program, const Environment& settings = {}, const std::vector<std::string>& arguments = {})
      : program_(program), folder_(scratch_folder()) {
    // Quiet by default: the speaker's own test records it.
    Launch launch;
    launch.program = program;
    launch.arguments = arguments;
    launch.settings = {{"VGA_DISPLAY", "window"}, {"VGA_TRACE", folder_ + "/trace"}, {"SDL_AUDIODRIVER", "dummy"}};
    launch.settings.insert(launch.settings.end(), settings.begin(), settings.end());
    launch.folder = folder_;
    // Beside the run's folder, whose files some tests list.
    launch.output_path = output_path_;
    launch.error_path = folder_ + "/stderr";
    pid_ = start_program(launch);
  }

  ~WindowRun() {
    if (!status_ && pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  const std::string& folder() const { return folder_; }
  pid_t pid() const { return pid_; }
  unsigned long window() const { return window_; }
  std::string error_output() const { return file_contents(folder_ + "/stderr"); }
  std::string last_trace_line() const {
    std::string trace = file_contents(folder_ + "/trace");
    if (trace.ends_with('\n')) trace.pop_back();
    return trace.substr(trace.rfind('\n') + 1);
  }
  std::string standard_output() const { return file_contents(output_path_); }
  std::vector<std::string> trace_lines() const {
    std::vector<std::string> lines;
    std::istringstream trace(file_contents(folder_ + "/trace"));
    for (std::string line; std::getline(trace, line);) lines.push_back(line);
    if (lines.empty()) lines.emplace_back();
    return lines;
  }
  // The values of the trace's lines of one kind ("getch", "mode"), each followed by a space.
  std::string traced(const std::string& kind) const {
    std::string values;
    std::istringstream trace(file_contents(folder_ + "/trace"));
    for (std::string line; std::getline(trace, line);) {
      if (line.rfind(kind + " ", 0) == 0) values += line.substr(kind.size() + 1) + " ";
    }
    return values;
  }

  // Waits for the program's window to show and gives it the keyboard; false when it never does.
  // The window learns what the keyboard holds only when it takes in the focus,
  // so keys typed before that might be read with modifiers pressed after
  // them: a first Ctrl+F5 and its screenshot tell that the focus is in.
  bool wait_for_window() {
    eventually([this] {
      std::optional<std::string> listed =
          run_command({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid_)});
      if (listed && !listed->empty()) window_ = std::stoul(*listed);
      return window_ != 0 || ended();
    });
    if (window_ == 0) {
      ADD_FAILURE() << program_ << " shows no window; its standard error: " << error_output();
      return false;
    }
    if (!run_command({"xdotool", "windowfocus", std::to_string(window_)})) {
      ADD_FAILURE() << "xdotool cannot give " << program_ << "'s window the focus";
      return false;
    }
    type({"ctrl+F5"});
    // Written or not: the line says the key came.
    bool taken = eventually([&] { return error_output().find("screenshot: ") != std::string::npos; });
    if (!taken) ADD_FAILURE() << program_ << "'s window takes no keys; its standard error: " << error_output();
    return taken;
  }

  // Real key events, as xdotool names the keys.
  void type(const std::vector<std::string>& keys) { xdotool("key", keys); }

  // An xdotool command and its arguments (xdotool chains further commands after them).
  void xdotool(const std::string& command, const std::vector<std::string>& arguments) {
    std::vector<std::string> words = {"xdotool", command};
    words.insert(words.end(), arguments.begin(), arguments.end());
    EXPECT_TRUE(run_command(words)) << "xdotool " << command << " failed";
  }

  std::string title() {
    std::optional<std::string> name = run_command({"xdotool", "getwindowname", std::to_string(window_)});
    return name ? name->substr(0, name->find('\n')) : "";
  }

  void resize(int width, int height) {
    xdotool("windowsize", {std::to_string(window_), std::to_string(width), std::to_string(height)});
  }

  // The X pointer to a point of the window.
  void point_at(int x, int y) { xdotool("mousemove", {"--window", std::to_string(window_), std::to_string(x), std::to_string(y)}); }

  std::optional<Image> grab() {
    std::string path = folder_ + "/grab.ppm";
    if (!run_command({"import", "-window", std::to_string(window_), "-depth", "8", "ppm:" + path})) return std::nullopt;
    return read_ppm(path);
  }

  // Polls the window until the check finds nothing wrong; the last problem otherwise.
  std::string wait_until_shown(const std::function<std::string(const Image&)>& check) {
    std::string problem = "no grab of the window";
    eventually([&] {
      std::optional<Image> image = grab();
      if (image) problem = check(*image);
      return problem.empty();
    });
    return problem;
  }

  // What the window system sends when a person closes the window.
  void close() { EXPECT_TRUE(request_window_close(window_)); }

  // The exit status, or none when the process does not end.
  std::optional<int> wait_for_exit() {
    eventually([this] { return ended(); });
    return status_;
  }

 private:
  // Empty, so that nothing of an earlier run (a screenshot, a trace) passes for this run's.
  static std::string scratch_folder() {
    std::filesystem::path folder = std::filesystem::path(scratch_path("run")).parent_path() / "window";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
  }

  bool ended() {
    if (status_) return true;
    int wait_status = 0;
    if (waitpid(pid_, &wait_status, WNOHANG) != pid_) return false;
    status_ = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    return true;
  }

  std::string program_;
  std::string folder_;
  std::string output_path_ = scratch_path("window.stdout");
  pid_t pid_ = 0;
  unsigned long window_ = 0;
  std::optional<int> status_;
};
