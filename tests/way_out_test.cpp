// Every way a run can end, for each display, with the program on a terminal of
// its own (a pseudo-terminal) and, where the display plays sound, an audio
// device open (SDL's disk driver): the process ends as it should and does not
// hang, and the terminal's modes are as they were before it started.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "support/gif_reading.h"
#include "support/private_x_server.h"
#include "support/program_run.h"

namespace {

// How a process ended: its exit status, or the signal that killed it.
struct Ending {
  bool by_signal = false;
  int number = 0;
  friend bool operator==(const Ending&, const Ending&) = default;
};

Ending exited(int status) { return {false, status}; }
Ending killed_by(int signal_number) { return {true, signal_number}; }

// SIGTERM and the like; the real-time ones have no names of their own.
std::string signal_name(int signal_number) {
  const char* abbreviation = sigabbrev_np(signal_number);
  return abbreviation ? "SIG" + std::string(abbreviation) : "SIGRTMIN+" + std::to_string(signal_number - SIGRTMIN);
}

std::ostream& operator<<(std::ostream& out, const Ending& ending) {
  if (ending.by_signal) return out << "killed by " << signal_name(ending.number);
  return out << "exit status " << ending.number;
}

// What someone does once the program runs: sends it a signal, types on its
// terminal, or makes the terminal go away.
struct Action {
  int signal_number = 0;
  std::string typed;
  bool hang_up = false;
};

Action send(int signal_number) { return {signal_number, "", false}; }
Action type(std::string bytes) { return {0, std::move(bytes), false}; }
const Action hang_up = {0, "", true};
const Action nothing = {};

struct WayOut {
  std::string name;
  const char* program;
  // A script; READY stands for the dump that shows the program has started.
  std::string keys;
  Action action;
  // What may come of it: a terminal's hang-up may reach a display's read or
  // its signal handler first.
  std::vector<Ending> endings;
  Environment settings = {};
  // With a recording of the whole run: whether the way out finishes it, or
  // ends the process before it can and leaves nothing at its path.
  enum class Recording { none, finished, lost } recording = Recording::none;
  // What standard error must hold, if anything.
  std::string said = {};
};

using Recording = WayOut::Recording;

// Long enough for any sanitizer build to start; only a hang takes it.
constexpr auto hang_limit = std::chrono::seconds(60);

struct TerminalRun {
  bool ended = false;
  Ending ending;
  bool modes_kept = false;
  std::string output;
  std::string error_output;
  bool acted = false;
};

bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 && cfgetispeed(&a) == cfgetispeed(&b) &&
         cfgetospeed(&a) == cfgetospeed(&b);
}

bool dump_written(const std::string& path) {
  std::error_code error;
  return std::filesystem::file_size(path, error) == 65536 + 768 + 1;
}

void read_available(int master, std::string& output) {
  char buffer[65536];
  for (;;) {
    ssize_t count = read(master, buffer, sizeof buffer);
    if (count <= 0) return;
    output.append(buffer, static_cast<size_t>(count));
  }
}

// The run's settings, a terminal type, and the sanitizers leaving crash
// signals to the process.
Environment run_settings(const Environment& settings) {
  Environment environment;
  for (const char* sanitizer : {"ASAN_OPTIONS", "TSAN_OPTIONS"}) {
    const char* options = std::getenv(sanitizer);
    environment.emplace_back(sanitizer, std::string(options ? options : "") + ":handle_segv=0:handle_abort=0");
  }
  environment.emplace_back("TERM", "xterm-256color");
  environment.insert(environment.end(), settings.begin(), settings.end());
  return environment;
}

// Runs the program with a new pseudo-terminal as its controlling terminal,
// standard input and output; once ready_path holds a dump, acts on it.
TerminalRun run_on_terminal(const std::string& program, const Environment& settings, const std::string& ready_path,
                            const Action& action) {
  TerminalRun run;
  // A crash signal is one of the ways out here, not a reason for a core file;
  // the program inherits the limit.
  rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  int master = -1;
  int slave = -1;
  winsize size{24, 80, 0, 0};
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
    return run;
  }
  // The program opens the terminal by its name; a copy of the master side in
  // it would keep the terminal from hanging up.
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  termios before{};
  tcgetattr(slave, &before);

  std::string error_path = scratch_path(program + ".stderr");
  Launch launch;
  launch.program = program;
  launch.settings = run_settings(settings);
  launch.error_path = error_path;
  launch.terminal_path = ttyname(slave);
  pid_t child = start_program(launch);
  if (child < 0) {
    close(master);
    close(slave);
    return run;
  }

  fcntl(master, F_SETFL, O_NONBLOCK);
  bool wants_action = action.signal_number || !action.typed.empty() || action.hang_up;
  auto deadline = std::chrono::steady_clock::now() + hang_limit;
  int wait_status = 0;
  for (;;) {
    // The display's writes must never block on a full terminal.
    if (master >= 0) {
      pollfd readable{master, POLLIN, 0};
      poll(&readable, 1, 10);
      read_available(master, run.output);
    } else {
      poll(nullptr, 0, 10);
    }
    if (waitpid(child, &wait_status, WNOHANG) == child) {
      run.ended = true;
      break;
    }
    if (wants_action && !run.acted && dump_written(ready_path)) {
      run.acted = true;
      if (action.signal_number) kill(child, action.signal_number);
      if (!action.typed.empty()) {
        [[maybe_unused]] ssize_t written = write(master, action.typed.data(), action.typed.size());
      }
      if (action.hang_up) {
        close(master);
        master = -1;
      }
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &wait_status, 0);
      break;
    }
  }
  if (run.ended) {
    run.ending = WIFSIGNALED(wait_status) ? killed_by(WTERMSIG(wait_status)) : exited(WEXITSTATUS(wait_status));
  }
  if (master >= 0) {
    read_available(master, run.output);
    termios after{};
    run.modes_kept = tcgetattr(slave, &after) == 0 && same_modes(before, after);
    close(master);
  }
  close(slave);
  std::ifstream error_file(error_path);
  run.error_output.assign(std::istreambuf_iterator<char>(error_file), {});
  return run;
}

// Whatever a display switched on on the screen it switched off again after:
// the alternate screen and the hidden cursor.
std::string screen_left_on(const std::string& output) {
  struct Switch {
    const char* on;
    const char* off;
    const char* name;
  };
  const Switch switches[] = {{"\x1b[?1049h", "\x1b[?1049l", "the alternate screen"},
                             {"\x1b[?25l", "\x1b[?25h", "the hidden cursor"}};
  std::string left_on;
  for (const Switch& screen_switch : switches) {
    std::size_t on = output.rfind(screen_switch.on);
    if (on != std::string::npos && output.find(screen_switch.off, on) == std::string::npos) {
      left_on += std::string(left_on.empty() ? "" : ", ") + screen_switch.name;
    }
  }
  return left_on;
}

void check_ways_out(const std::vector<WayOut>& ways_out, const Environment& display_settings, bool plays_sound) {
  for (const WayOut& way_out : ways_out) {
    SCOPED_TRACE(std::string(way_out.program) + ": " + way_out.name);
    std::string ready_path = scratch_path("ready.dump");
    std::string audio_path = scratch_path("audio.raw");
    std::string keys = way_out.keys;
    if (std::size_t ready = keys.find("READY"); ready != std::string::npos) keys.replace(ready, 5, ready_path);
    Environment settings = display_settings;
    settings.emplace_back("VGA_KEYS", keys);
    settings.insert(settings.end(), way_out.settings.begin(), way_out.settings.end());
    std::string recording_path = scratch_path("run.gif");
    if (way_out.recording != Recording::none) settings.emplace_back("VGA_RECORD", recording_path);
    if (plays_sound) {
      settings.insert(settings.end(), {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", audio_path}});
    }

    TerminalRun run = run_on_terminal(way_out.program, settings, ready_path, way_out.action);
    ASSERT_TRUE(run.ended) << "the program did not end; it wrote: " << run.error_output;
    bool wanted_action = way_out.action.signal_number || !way_out.action.typed.empty() || way_out.action.hang_up;
    EXPECT_EQ(run.acted, wanted_action);
    bool expected = std::find(way_out.endings.begin(), way_out.endings.end(), run.ending) != way_out.endings.end();
    EXPECT_TRUE(expected) << run.ending << " instead of " << way_out.endings.front() << "; it wrote: " << run.error_output;
    // A terminal that went away has no modes left to look at.
    if (!way_out.action.hang_up) {
      EXPECT_TRUE(run.modes_kept) << "the terminal's modes changed";
      EXPECT_EQ(screen_left_on(run.output), "");
    }
    // The device was open when the run ended, whichever way it ended.
    if (plays_sound) {
      EXPECT_TRUE(std::filesystem::exists(audio_path)) << "no audio device";
    }
    if (!way_out.said.empty()) {
      EXPECT_NE(run.error_output.find(way_out.said), std::string::npos) << run.error_output;
    }
    if (way_out.recording == Recording::finished) {
      EXPECT_FALSE(decode_gif(recording_path).images.empty());
    } else if (way_out.recording == Recording::lost) {
      EXPECT_FALSE(std::filesystem::exists(recording_path)) << "a recording that was never finished";
    }
  }
}

// Picshow polls its keyboard in every frame and runs on until something ends it.
constexpr const char* picshow_running_headless = "dump:READY a idle:4294967295";
// The dump comes at the first poll, after the first wait has read its key, so a
// key the test types once it sees the dump cannot reach that wait instead.
constexpr const char* picshow_running = "a dump:READY";

// Every kind of signal whose default action ends the process: sent to end it,
// sent for something the process does not expect, a fault, a limit met, a
// real-time one.
std::vector<WayOut> signal_ways_out(const char* keys, Ending hang_up_ending) {
  std::vector<WayOut> ways_out;
  for (int signal_number : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGPROF, SIGABRT,
                            SIGSEGV, SIGXCPU, SIGXFSZ, SIGRTMIN + 2}) {
    ways_out.push_back({signal_name(signal_number), "picshow", keys, send(signal_number), {killed_by(signal_number)}});
  }
  ways_out.push_back({"the terminal hangs up", "picshow", keys, hang_up, {killed_by(SIGHUP), hang_up_ending}});
  return ways_out;
}

// The ways out of a recorded run: those the platform sees finish the
// recording, a signal it leaves alone ends the process before it can.
std::vector<WayOut> recorded_ways_out(const char* keys, std::vector<WayOut> own_ways) {
  std::vector<WayOut> ways_out = {
      {"exit", "effects", "esc esc esc esc esc esc esc", nothing, {exited(0)}},
  };
  ways_out.insert(ways_out.end(), own_ways.begin(), own_ways.end());
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    ways_out.push_back({"SIG" + std::string(sigabbrev_np(signal_number)), "picshow", keys, send(signal_number),
                        {killed_by(signal_number)}});
  }
  for (WayOut& way_out : ways_out) way_out.recording = Recording::finished;
  ways_out.push_back({"SIGQUIT", "picshow", keys, send(SIGQUIT), {killed_by(SIGQUIT)}, {}, Recording::lost});
  return ways_out;
}

// Our own programs in each of their reads of a line typed at the keyboard,
// after the script's keys that answer the reads before it.
struct LineRead {
  const char* name;
  const char* program;
  const char* answers_before;
};
const LineRead line_reads[] = {
    {"scanf", "number", ""},
    {"gets", "number", "3 enter "},
    {"fgets", "number", "3 enter n enter "},
    {"DOS's line input (AH 0Ah)", "number", "3 enter n enter t enter "},
    {"DOS's key read with echo (AH 01h)", "number", "3 enter n enter t enter w enter "},
    {"getchar", "reads", ""},
    {"fread", "reads", "a enter "},
};

// Each way out, its keys after the answers, in each read of a line;
// and a timer handler that calls exit() while scanf waits.
std::vector<WayOut> line_input_ways_out(const std::vector<WayOut>& ways) {
  std::vector<WayOut> ways_out;
  for (const LineRead& read : line_reads) {
    for (WayOut way_out : ways) {
      way_out.name = std::string(read.name) + ", " + way_out.name;
      way_out.program = read.program;
      way_out.keys = read.answers_before + way_out.keys;
      ways_out.push_back(way_out);
    }
  }
  ways_out.push_back({"exit() from a 1Ch handler in scanf", "timeout", "", nothing, {exited(4)}});
  return ways_out;
}

// Faults of programs built by tools/dos-cc: the stack running out and a store
// where no memory is, each said in a line before the signal ends the process.
std::vector<WayOut> fault_ways_out() {
  return {
      {"a recursion without end", "deep", "x", nothing, {killed_by(SIGSEGV)}, {}, Recording::none,
       ": the stack ran out (a recursion without end?)\n"},
      {"a store through a far literal of no memory", "farpoke", "", nothing, {killed_by(SIGSEGV)}, {},
       Recording::none, "farpoke: SIGSEGV, a memory fault at 0x12340000, where the far literal"},
  };
}

TEST(WayOutHeadless, EveryWayEndsAsItShouldAndLeavesTheTerminalAlone) {
  std::vector<WayOut> ways_out = {
      {"Esc and a key", "facepair", "esc x", nothing, {exited(0)}},
      {"exit", "effects", "esc esc esc esc esc esc esc", nothing, {exited(0)}},
      {"Ctrl-C at a poll", "picshow", "a ctrl-c", nothing, {exited(130)}},
      {"Ctrl-Break at a poll", "effects", "ctrl-break", nothing, {exited(130)}},
      {"the script runs out", "facepair", "a", nothing, {exited(3)}},
      {"a bad setting", "picshow", "esc x", nothing, {exited(2)}, {{"VGA_TIME", "soon"}}},
  };
  for (const WayOut& way_out : signal_ways_out(picshow_running_headless, killed_by(SIGHUP))) ways_out.push_back(way_out);
  for (const WayOut& way_out : fault_ways_out()) ways_out.push_back(way_out);
  check_ways_out(ways_out, {{"VGA_DISPLAY", "none"}}, false);
}

TEST(WayOutHeadless, EveryWayOutOfLineInputEndsTheRun) {
  check_ways_out(line_input_ways_out({{"Ctrl-C", "", "ctrl-c", nothing, {exited(130)}},
                                      {"Ctrl-Break", "", "ctrl-break", nothing, {exited(130)}},
                                      {"the script runs out", "", "", nothing, {exited(3)}}}),
                 {{"VGA_DISPLAY", "none"}}, false);
}

TEST(WayOutHeadless, EveryWayOutThatThePlatformSeesFinishesTheRecording) {
  std::vector<WayOut> ways_out = recorded_ways_out(
      picshow_running_headless, {{"Ctrl-C at a poll", "picshow", "a ctrl-c", nothing, {exited(130)}},
                                 {"the script runs out", "facepair", "a", nothing, {exited(3)}},
                                 {"SIGTERM while a DOS program spins in its own code", "spin",
                                  "dump:READY idle:4294967295", send(SIGTERM), {killed_by(SIGTERM)}}});
  check_ways_out(ways_out, {{"VGA_DISPLAY", "none"}, {"VGA_CPU", "386"}}, false);
}

TEST(WayOutTerminal, EveryWayEndsAsItShouldAndGivesTheTerminalBack) {
  std::vector<WayOut> ways_out = {
      {"Esc and a key", "facepair", "esc x", nothing, {exited(0)}},
      {"exit", "effects", "esc esc esc esc esc esc esc", nothing, {exited(0)}},
      {"Ctrl-C typed", "picshow", picshow_running, type("\x03"), {exited(130)}},
      {"Ctrl-\\ typed for Ctrl-Break", "picshow", picshow_running, type("\x1c"), {exited(130)}},
  };
  // A display that finds its terminal gone ends the run as a hang-up would.
  for (const WayOut& way_out : signal_ways_out(picshow_running, exited(128 + SIGHUP))) ways_out.push_back(way_out);
  for (const WayOut& way_out : fault_ways_out()) ways_out.push_back(way_out);
  check_ways_out(ways_out, {{"VGA_DISPLAY", "terminal"}}, true);
}

TEST(WayOutTerminal, EveryWayOutThatThePlatformSeesFinishesTheRecording) {
  std::vector<WayOut> ways_out = recorded_ways_out(
      picshow_running, {{"Ctrl-C typed", "picshow", picshow_running, type("\x03"), {exited(130)}},
                        {"Ctrl-] q while a DOS program spins in its own code", "spin", "dump:READY", type("\x1dq"),
                         {exited(0)}},
                        {"the terminal hangs up", "picshow", picshow_running, hang_up,
                         {killed_by(SIGHUP), exited(128 + SIGHUP)}}});
  check_ways_out(ways_out, {{"VGA_DISPLAY", "terminal"}}, true);
}

TEST(WayOutTerminal, EveryWayOutOfLineInputEndsTheProcessAtOnce) {
  check_ways_out(line_input_ways_out({
                     {"Ctrl-C typed", "", "dump:READY", type("\x03"), {exited(130)}},
                     {"Ctrl-\\ typed for Ctrl-Break", "", "dump:READY", type("\x1c"), {exited(130)}},
                     {"Ctrl-] q", "", "dump:READY", type("\x1dq"), {exited(0)}},
                     {"the script's Ctrl-Break", "", "ctrl-break", nothing, {exited(130)}},
                     {"SIGTERM while recording", "", "dump:READY", send(SIGTERM), {killed_by(SIGTERM)}, {},
                      Recording::finished},
                     {"the terminal hangs up", "", "dump:READY", hang_up, {killed_by(SIGHUP), exited(128 + SIGHUP)}},
                 }),
                 {{"VGA_DISPLAY", "terminal"}}, true);
}

class WayOutWindow : public InPrivateXServer {};

TEST_F(WayOutWindow, EveryWayEndsAsItShouldAndLeavesTheTerminalAlone) {
  std::vector<WayOut> ways_out = {
      {"Esc and a key", "facepair", "esc x", nothing, {exited(0)}},
      {"exit", "effects", "esc esc esc esc esc esc esc", nothing, {exited(0)}},
      {"Ctrl-C at a poll", "picshow", "a ctrl-c", nothing, {exited(130)}},
  };
  for (const WayOut& way_out : signal_ways_out(picshow_running, killed_by(SIGHUP))) ways_out.push_back(way_out);
  for (const WayOut& way_out : fault_ways_out()) ways_out.push_back(way_out);
  check_ways_out(ways_out, {{"VGA_DISPLAY", "window"}}, true);
}

TEST_F(WayOutWindow, EveryWayOutThatThePlatformSeesFinishesTheRecording) {
  std::vector<WayOut> ways_out =
      recorded_ways_out(picshow_running, {{"Ctrl-C at a poll", "picshow", "a ctrl-c", nothing, {exited(130)}}});
  check_ways_out(ways_out, {{"VGA_DISPLAY", "window"}}, true);
}

// The person's keys and the window's closing are window_test's.
TEST_F(WayOutWindow, EveryWayOutOfLineInputEndsTheProcessAtOnce) {
  check_ways_out(line_input_ways_out({
                     {"the script's Ctrl-C", "", "ctrl-c", nothing, {exited(130)}},
                     {"the script's Ctrl-Break", "", "ctrl-break", nothing, {exited(130)}},
                     {"SIGTERM while recording", "", "dump:READY", send(SIGTERM), {killed_by(SIGTERM)}, {},
                      Recording::finished},
                 }),
                 {{"VGA_DISPLAY", "window"}}, true);
}

}  // namespace
