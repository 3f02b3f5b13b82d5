#include "display/terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <stdexcept>

namespace display::terminal {
namespace {

constexpr char enter_sequence[] = "\x1b[?1049h\x1b[?25l";
// Default colours, the cursor back, the user's screen back.
constexpr char leave_sequence[] = "\x1b[0m\x1b[?25h\x1b[?1049l";

// Signals that end the process by default, sent by someone else (a raw
// terminal sends none). Their handlers run on the main thread.
constexpr int ending_signals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
// Signals of a fault, raised on the thread that made it.
constexpr int crash_signals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
// Signals after which the screen is drawn again.
constexpr int attention_signals[] = {SIGWINCH, SIGCONT};

// What the handlers need, set up before any of them is installed.
termios user_modes;
std::atomic<bool> modes_changed{false};
std::atomic<bool> resized{false};
std::atomic<bool> continued{false};
std::atomic<bool> terminal_gone{false};
std::atomic<bool> in_use{false};
int wake_pipe[2] = {-1, -1};

constexpr int handled_signal_count = std::size(ending_signals) + std::size(crash_signals) + std::size(attention_signals);
int handled_signals[handled_signal_count];
struct sigaction previous_actions[handled_signal_count];

void write_all(const char* bytes, size_t size) {
  while (size > 0) {
    ssize_t written = ::write(STDOUT_FILENO, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      terminal_gone = true;
      return;
    }
    bytes += written;
    size -= static_cast<size_t>(written);
  }
}

// Async-signal-safe: only write, tcsetattr and lock-free atomics.
void give_terminal_back(int when) {
  if (!modes_changed.exchange(false)) return;
  write_all(leave_sequence, sizeof leave_sequence - 1);
  tcsetattr(STDIN_FILENO, when, &user_modes);
}

void set_raw_modes() {
  termios raw = user_modes;
  cfmakeraw(&raw);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

void give_back_and_die(int signal_number) {
  int saved_errno = errno;
  give_terminal_back(TCSANOW);
  // SA_RESETHAND has put the default action back; the signal meets it when
  // this handler returns.
  raise(signal_number);
  errno = saved_errno;
}

void ask_for_attention(int signal_number) {
  int saved_errno = errno;
  (signal_number == SIGWINCH ? resized : continued) = true;
  char wake = 1;
  [[maybe_unused]] ssize_t written = ::write(wake_pipe[1], &wake, 1);
  errno = saved_errno;
}

void install(int index, int signal_number, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  handled_signals[index] = signal_number;
  sigaction(signal_number, &action, &previous_actions[index]);
}

std::runtime_error system_error(const char* what) {
  return std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

}  // namespace

Terminal::Terminal() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    throw std::runtime_error("standard input and output are not both a terminal");
  }
  if (in_use.exchange(true)) throw std::runtime_error("the terminal is in use already");
  if (tcgetattr(STDIN_FILENO, &user_modes) != 0) {
    in_use = false;
    throw system_error("cannot read the terminal's modes");
  }
  if (pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    in_use = false;
    throw system_error("cannot make a pipe");
  }
  terminal_gone = false;

  int index = 0;
  for (int signal_number : ending_signals) install(index++, signal_number, give_back_and_die, SA_RESETHAND);
  for (int signal_number : crash_signals) install(index++, signal_number, give_back_and_die, SA_RESETHAND);
  for (int signal_number : attention_signals) install(index++, signal_number, ask_for_attention, SA_RESTART);
  sigemptyset(&held_signals_);
  for (int signal_number : ending_signals) sigaddset(&held_signals_, signal_number);
  for (int signal_number : attention_signals) sigaddset(&held_signals_, signal_number);
  pthread_sigmask(SIG_BLOCK, &held_signals_, &previous_mask_);

  // Marked first, so that a crash in between still gives the modes back.
  modes_changed = true;
  set_raw_modes();
  write_all(enter_sequence, sizeof enter_sequence - 1);
}

Terminal::~Terminal() {
  pthread_sigmask(SIG_BLOCK, &held_signals_, nullptr);
  // Keys typed after the program's last read were meant for it, not for the shell.
  give_terminal_back(TCSAFLUSH);
  for (int index = 0; index < handled_signal_count; ++index) {
    sigaction(handled_signals[index], &previous_actions[index], nullptr);
  }
  pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
  close(wake_pipe[0]);
  close(wake_pipe[1]);
  in_use = false;
}

void Terminal::take_signals_on_this_thread() { pthread_sigmask(SIG_UNBLOCK, &held_signals_, nullptr); }

TerminalSize Terminal::size() const {
  winsize window{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &window) != 0 || window.ws_col == 0 || window.ws_row == 0) return {80, 24};
  return {window.ws_col, window.ws_row};
}

bool Terminal::take_screen_lost() {
  bool was_continued = continued.exchange(false);
  bool was_resized = resized.exchange(false);
  // A stop may have let a shell put its own modes and screen in place.
  if (was_continued && modes_changed) {
    set_raw_modes();
    write_all(enter_sequence, sizeof enter_sequence - 1);
  }
  return was_continued || was_resized;
}

bool Terminal::wait_for_input(std::chrono::steady_clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - std::chrono::steady_clock::now());
  if (left.count() < 0) left = {};
  timespec timeout{static_cast<time_t>(left.count() / 1'000'000'000), static_cast<long>(left.count() % 1'000'000'000)};
  pollfd descriptors[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
  if (ppoll(descriptors, 2, &timeout, nullptr) <= 0) return false;
  if (descriptors[1].revents & POLLIN) {
    char drained[64];
    while (read(wake_pipe[0], drained, sizeof drained) > 0) {
    }
  }
  // A hang-up shows as readable too, so that read_input finds it.
  return descriptors[0].revents != 0;
}

bool Terminal::read_input(std::string& bytes) {
  char buffer[4096];
  ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
  if (count > 0) {
    bytes.append(buffer, static_cast<size_t>(count));
    return true;
  }
  return count < 0 && (errno == EINTR || errno == EAGAIN);
}

void Terminal::write(std::string_view bytes) {
  if (!modes_changed || terminal_gone) return;
  write_all(bytes.data(), bytes.size());
}

}  // namespace display::terminal
