#include "platform/process.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

#include "machine/code_page_437.h"
#include "machine/processor.h"
#include "platform/crash_report.h"
#include "platform/recording.h"
#include "settings/settings.h"
#include "platform/trace.h"

namespace platform {
namespace {

// Often enough that a line reaches the file within a few frames of its event.
constexpr auto trace_flush_period = std::chrono::milliseconds(50);

constexpr int ending_signals[] = {SIGTERM, SIGINT, SIGHUP};
std::atomic<int> caught_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler stores it");

// A second signal, or one while nothing is recorded, ends the process at once.
// One hang-up is one request, however many SIGHUPs carry it: a terminal closed
// under a shell sends the shell's and the system's back to back.
void catch_while_recording(int signal_number) {
  int caught = 0;
  if (recording_runs() && caught_signal.compare_exchange_strong(caught, signal_number)) return;
  if (caught == SIGHUP && signal_number == SIGHUP) return;
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

class PostedEnd final : public display::ProgramEnd {
 public:
  void post(int status, const std::string& message) {
    std::lock_guard lock(mutex_);
    if (!status_) {
      status_ = status;
      message_ = message;
    }
  }

  // Also when a signal caught while recording asks the display to stop.
  bool requested() const override { return caught_signal.load() != 0 || posted(); }

  bool posted() const {
    std::lock_guard lock(mutex_);
    return status_.has_value();
  }

  [[noreturn]] void display_lost(const std::string& message) const override {
    end_trace("close " + std::to_string(display::display_lost_status));
    RecordingEnd recording_end = run_recording().finish_at_end();
    std::string failure = trace_failure();
    std::fprintf(stderr, "%s\n", printable(failure.empty() ? message : failure).c_str());
    if (!recording_end.line.empty()) std::fprintf(stderr, "%s\n", recording_end.line.c_str());
    std::fflush(stderr);
    bool failed = !failure.empty() || recording_end.failed;
    std::_Exit(failed ? setting_error_status : display::display_lost_status);
  }

  int status() const {
    std::lock_guard lock(mutex_);
    return *status_;
  }

  std::string message() const {
    std::lock_guard lock(mutex_);
    return message_;
  }

 private:
  mutable std::mutex mutex_;
  std::optional<int> status_;
  std::string message_;
};

// Never destroyed: the program's thread may post while the process ends.
PostedEnd& posted_end() {
  static PostedEnd* const the_end = new PostedEnd;
  return *the_end;
}

bool program_beside_display = false;
bool cycles_traced_at_end = false;
bool run_ending = false;
// The program's thread writes its text while the main thread may release it.
std::mutex held_text_mutex;
bool text_held = false;
std::string held_text;

void write_out(std::string_view text) {
  while (!text.empty()) {
    ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
    if (written <= 0) return;
    text.remove_prefix(static_cast<size_t>(written));
  }
}

void trace_cycles() {
  if (!cycles_traced_at_end) return;
  const machine::ProcessorClock& clock = machine::processor_clock;
  write_trace_line("cycles " + std::to_string(clock.cycles - clock.waited));
}

// Finishes the recording, saying on standard error how it went; true when it failed.
bool finish_recording() {
  RecordingEnd recording_end = run_recording().finish_at_end();
  if (!recording_end.line.empty()) std::fprintf(stderr, "%s\n", recording_end.line.c_str());
  return recording_end.failed;
}

[[noreturn]] void flush_trace_often() {
  for (;;) {
    std::this_thread::sleep_for(trace_flush_period);
    if (!flush_trace()) posted_end().post(setting_error_status, trace_failure());
  }
}

void (*program_to_run)() = nullptr;

void run_program_on_its_thread() {
  give_this_thread_a_signal_stack();
  program_to_run();
}

// A write to a broken pipe raises SIGPIPE, and one past the file-size limit
// SIGXFSZ, as if the process had sent it to itself.
void on_failed_write(int signal_number, siginfo_t* info, void*) {
  if (info->si_code == SI_USER && info->si_pid == getpid()) return;
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

}  // namespace

void flush_streams() {
  if (ftrylockfile(stdin) != 0) return;
  if (ftrylockfile(stdout) == 0) {
    std::fflush(nullptr);
    funlockfile(stdout);
  }
  funlockfile(stdin);
}

void end_run(int status, bool clean_up, const std::string& message) {
  run_ending = true;
  trace_cycles();
  end_trace();
  std::string said = message;
  if (std::string failure = trace_failure(); !failure.empty()) {
    status = setting_error_status;
    said = failure;
  }
  if (program_beside_display) {
    // From this thread, which may hold the console's streams itself.
    std::fflush(nullptr);
    // Said once the display has closed: a terminal display's screen would swallow it.
    posted_end().post(status & 0xFF, said);
    // The main thread ends the process; this thread must not run on meanwhile.
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
  }
  if (!said.empty()) std::fprintf(stderr, "%s\n", said.c_str());
  if (finish_recording()) status = setting_error_status;
  if (clean_up) std::exit(status & 0xFF);
  std::fflush(nullptr);
  std::_Exit(status & 0xFF);
}

void end_on_library_exit(int status) {
  if (run_ending) return;
  write_trace_line("exit " + std::to_string(status & 0xFF));
  if (program_beside_display) end_run(status, false, "");
  run_ending = true;
  trace_cycles();
  end_trace();
  finish_recording();
}

void fail(const std::string& message) { end_run(setting_error_status, false, message); }

namespace {

// The characters of code page 437 as the screen shows them, but for the
// control codes that the console carries out and a terminal carries out alike.
std::string shown_on_terminal(std::string_view text) {
  std::string shown;
  for (char byte : text) {
    if (byte == '\a' || byte == '\b' || byte == '\t' || byte == '\n' || byte == '\r') {
      shown += byte;
    } else {
      machine::append_utf8(shown, machine::screen_character(static_cast<uint8_t>(byte)));
    }
  }
  return shown;
}

void write_program_text_out(std::string_view text) {
  static const bool to_terminal = isatty(STDOUT_FILENO) == 1;
  if (to_terminal) {
    write_out(shown_on_terminal(text));
  } else {
    write_out(text);
  }
}

}  // namespace

void write_program_text(std::string_view text) {
  {
    std::lock_guard lock(held_text_mutex);
    if (text_held) {
      held_text += text;
      return;
    }
  }
  write_program_text_out(text);
}

void hold_program_text() {
  std::lock_guard lock(held_text_mutex);
  text_held = true;
}

void release_program_text() {
  std::lock_guard lock(held_text_mutex);
  text_held = false;
  write_program_text_out(held_text);
  held_text.clear();
}

void trace_event(std::string_view line) {
  if (!write_trace_line(line)) fail(trace_failure());
}

void request_end(int status, const std::string& message) { posted_end().post(status, message); }

void catch_ending_signals() {
  for (int signal_number : ending_signals) {
    struct sigaction previous {};
    sigaction(signal_number, nullptr, &previous);
    // Ignored by whoever started the process, as nohup does with SIGHUP: left so.
    if (previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = catch_while_recording;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal_number, &action, nullptr);
  }
}

int caught_ending_signal() { return caught_signal.load(); }

void end_by_signal(int signal_number) {
  end_trace();
  flush_streams();
  signal(signal_number, SIG_DFL);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &just_this, nullptr);
  raise(signal_number);
  std::_Exit(128 + signal_number);
}

void trace_cycles_at_end(bool trace_cycles) { cycles_traced_at_end = trace_cycles; }

void report_failed_writes() {
  for (int signal_number : {SIGPIPE, SIGXFSZ}) {
    struct sigaction previous {};
    sigaction(signal_number, nullptr, &previous);
    // Ignored by whoever started the process: the writes fail with EPIPE or EFBIG already.
    if (previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_sigaction = on_failed_write;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
  }
}

int run_beside_display(display::Display& display, void (*run_program)(), std::string& message) {
  program_beside_display = true;
  program_to_run = run_program;
  void (*const beside[])() = {run_program_on_its_thread, flush_trace_often};
  static_assert(std::size(beside) == threads_beside_display);
  for (void (*run_beside)() : beside) std::thread(run_beside).detach();
  int closed_status = display.run(posted_end());
  if (posted_end().posted()) {
    message = posted_end().message();
    return posted_end().status();
  }
  // The run ends by the signal once its recording is finished.
  if (caught_signal.load() != 0) return closed_status;
  end_trace("close " + std::to_string(closed_status));
  return closed_status;
}

}  // namespace platform
