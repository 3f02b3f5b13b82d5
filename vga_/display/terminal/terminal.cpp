#include "display/terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace display::terminal {
namespace {

constexpr char enter_sequence[] = "\x1b[?1049h\x1b[?25l";
// Default colours, the cursor back in its own shape, no mouse reports, the user's screen back.
constexpr char leave_sequence[] = "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?1006l\x1b[?1003l\x1b[?1000l\x1b[?1049l";
// xterm's mouse reports: of the buttons, of every move (for the pointer follows
// the mouse whether a button is held or not), in the SGR form.
constexpr char mouse_on_sequence[] = "\x1b[?1000h\x1b[?1003h\x1b[?1006h";
constexpr char mouse_off_sequence[] = "\x1b[?1006l\x1b[?1003l\x1b[?1000l";

// Signals whose default action ends the process, sent by someone else (a raw
// terminal sends none); the real-time ones join them. Their handlers run on
// the main thread.
constexpr int ending_signals[] = {SIGTERM, SIGHUP, SIGINT,  SIGQUIT,   SIGUSR1, SIGUSR2, SIGPIPE,
                                  SIGALRM, SIGVTALRM, SIGPROF, SIGSTKFLT, SIGIO,   SIGPWR};
// Signals of a fault, or of a limit the process ran into, raised on the thread that met it.
constexpr int crash_signals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGXCPU, SIGXFSZ};
// Signals after which the screen is drawn again.
constexpr int attention_signals[] = {SIGWINCH, SIGCONT};

// What the handlers need, set up before any of them is installed.
termios user_modes;
std::atomic<bool> modes_changed{false};
// The terminal was given back for a stop, to be taken again when the process continues.
std::atomic<bool> stopped{false};
std::atomic<bool> resized{false};
std::atomic<bool> continued{false};
std::atomic<bool> terminal_gone{false};
std::atomic<bool> in_use{false};
int wake_pipe[2] = {-1, -1};

// The actions that were there before, for the signals this terminal handles.
struct sigaction previous_actions[NSIG];
bool handled[NSIG];

// Writes all the bytes, or as many as keep_writing allows.
void write_all(const char* bytes, size_t size, bool (*keep_writing)()) {
  while (size > 0 && keep_writing()) {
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

bool always() { return true; }
// A stop that comes in the middle of a picture leaves its rest unsent.
bool while_terminal_taken() { return modes_changed && !terminal_gone; }

// Async-signal-safe: only write, tcsetattr and lock-free atomics.
bool give_terminal_back(int when) {
  if (!modes_changed.exchange(false)) return false;
  write_all(leave_sequence, sizeof leave_sequence - 1, always);
  tcsetattr(STDIN_FILENO, when, &user_modes);
  return true;
}

void set_raw_modes() {
  termios raw = user_modes;
  cfmakeraw(&raw);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

void set_action(int signal_number, void (*handler)(int, siginfo_t*, void*)) {
  struct sigaction action {};
  action.sa_sigaction = handler;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

void set_default_action(int signal_number) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

void wake_main_thread() {
  char wake = 1;
  [[maybe_unused]] ssize_t written = ::write(wake_pipe[1], &wake, 1);
}

void give_back_and_die(int signal_number, siginfo_t* info, void*) {
  // A write to a pipe whose reader has gone raises SIGPIPE, and one past the
  // file-size limit SIGXFSZ, as if the process had sent it to itself; that
  // write fails with EPIPE or EFBIG and its writer says so.
  bool failed_write = signal_number == SIGPIPE || signal_number == SIGXFSZ;
  if (failed_write && info->si_code == SI_USER && info->si_pid == getpid()) return;
  int saved_errno = errno;
  set_default_action(signal_number);
  give_terminal_back(TCSANOW);
  // Held until this handler returns, when it meets the default action.
  raise(signal_number);
  errno = saved_errno;
}

// A handler that was there before the terminal's, such as the run's own, which
// may end the run itself once it has finished its work; null for none.
void (*handler_before(int signal_number))(int) {
  const struct sigaction& before = previous_actions[signal_number];
  if (before.sa_flags & SA_SIGINFO || before.sa_handler == SIG_DFL || before.sa_handler == SIG_IGN) return nullptr;
  return before.sa_handler;
}

// A signal sent to end the process gives the terminal back first; then the
// handler from before, if any, has its say, and the display's loop wakes.
void give_back_and_end(int signal_number, siginfo_t* info, void* context) {
  void (*before)(int) = handler_before(signal_number);
  if (!before) {
    give_back_and_die(signal_number, info, context);
    return;
  }
  int saved_errno = errno;
  give_terminal_back(TCSANOW);
  before(signal_number);
  wake_main_thread();
  errno = saved_errno;
}

// As a full-screen terminal program does: the terminal goes back to the shell
// for the stop and is taken again, the screen drawn anew, on continuing.
void give_back_and_stop(int signal_number, siginfo_t*, void*) {
  int saved_errno = errno;
  if (give_terminal_back(TCSANOW)) stopped = true;
  set_default_action(signal_number);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
  // The process stops here until it is continued; at once when its process
  // group has no shell to continue it, whose stop the system refuses.
  raise(signal_number);
  set_action(signal_number, give_back_and_stop);
  continued = true;
  wake_main_thread();
  errno = saved_errno;
}

void ask_for_attention(int signal_number, siginfo_t*, void*) {
  int saved_errno = errno;
  (signal_number == SIGWINCH ? resized : continued) = true;
  wake_main_thread();
  errno = saved_errno;
}

// Leaves alone a signal that whoever started the process chose to ignore, as
// nohup does with SIGHUP.
void install(int signal_number, void (*handler)(int, siginfo_t*, void*), int flags) {
  struct sigaction action {};
  action.sa_sigaction = handler;
  action.sa_flags = SA_SIGINFO | flags;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, nullptr, &previous_actions[signal_number]);
  if (previous_actions[signal_number].sa_handler == SIG_IGN) return;
  handled[signal_number] = true;
  sigaction(signal_number, &action, nullptr);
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

  for (int signal_number : ending_signals) install(signal_number, give_back_and_end, 0);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    install(signal_number, give_back_and_die, 0);
  }
  // On the crashed thread's signal stack, where it has one: its own may have run out.
  for (int signal_number : crash_signals) install(signal_number, give_back_and_die, SA_ONSTACK);
  install(SIGTSTP, give_back_and_stop, 0);
  for (int signal_number : attention_signals) install(signal_number, ask_for_attention, SA_RESTART);
  sigemptyset(&held_signals_);
  for (int signal_number : ending_signals) sigaddset(&held_signals_, signal_number);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) sigaddset(&held_signals_, signal_number);
  sigaddset(&held_signals_, SIGTSTP);
  for (int signal_number : attention_signals) sigaddset(&held_signals_, signal_number);
  pthread_sigmask(SIG_BLOCK, &held_signals_, &previous_mask_);

  // Marked first, so that a crash in between still gives the modes back.
  modes_changed = true;
  set_raw_modes();
  write_all(enter_sequence, sizeof enter_sequence - 1, always);
}

Terminal::~Terminal() {
  pthread_sigmask(SIG_BLOCK, &held_signals_, nullptr);
  // Keys typed after the program's last read were meant for it, not for the shell.
  give_terminal_back(TCSAFLUSH);
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (handled[signal_number]) sigaction(signal_number, &previous_actions[signal_number], nullptr);
    handled[signal_number] = false;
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
  // A stop may have let a shell put its own modes and screen in place, or
  // given them back to it.
  if (was_continued && (modes_changed || stopped.exchange(false))) {
    modes_changed = true;
    set_raw_modes();
    write_all(enter_sequence, sizeof enter_sequence - 1, always);
    if (mouse_reported_) write_all(mouse_on_sequence, sizeof mouse_on_sequence - 1, always);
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

void Terminal::write(std::string_view bytes) { write_all(bytes.data(), bytes.size(), while_terminal_taken); }

void Terminal::report_mouse(bool on) {
  if (on == mouse_reported_) return;
  mouse_reported_ = on;
  write(on ? std::string_view(mouse_on_sequence) : std::string_view(mouse_off_sequence));
}

}  // namespace display::terminal
