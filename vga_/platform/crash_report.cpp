#include "platform/crash_report.h"

#if defined(__EMSCRIPTEN__)

namespace platform {

// The web page's processor raises no signals.
void give_this_thread_a_signal_stack() {}
void report_crashes(std::string_view) {}

}  // namespace platform

#else

#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "machine/address_space.h"
#include "platform/trace.h"

namespace platform {
namespace {

constexpr size_t signal_stack_size = size_t{8} << 20;
// A fault this near the stack pointer is the stack running out.
constexpr uintptr_t stack_reach = 0x10000;
constexpr uintptr_t far_literal_end = uintptr_t{1} << 32;

constexpr int fault_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

struct sigaction previous_actions[NSIG];
char program[64];

// A line built without allocating, as a signal handler must.
class Line {
 public:
  Line& add(const char* text) {
    for (; *text && size_ < sizeof text_; ++text) text_[size_++] = *text;
    return *this;
  }
  Line& add_hex(uintptr_t value, int least_digits) {
    char digits[16];
    int count = 0;
    do {
      digits[count++] = "0123456789abcdef"[value & 0xF];
      value >>= 4;
    } while (value != 0 || count < least_digits);
    while (count > 0 && size_ < sizeof text_) text_[size_++] = digits[--count];
    return *this;
  }
  void write_out() {
    add("\n");
    [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, text_, size_);
  }

 private:
  char text_[512];
  size_t size_ = 0;
};

const char* fault_name(int signal_number) {
  switch (signal_number) {
    case SIGSEGV:
      return "SIGSEGV, a memory fault";
    case SIGBUS:
      return "SIGBUS, a memory fault";
    case SIGFPE:
      return "SIGFPE, an arithmetic fault (a division by zero?)";
    default:
      return "SIGILL, an instruction this processor does not have";
  }
}

// Where a faulting address lies: in the PC's memory, where a far literal
// or a flat address of the PC would point, on the stack, or elsewhere.
void add_place(Line& line, uintptr_t address, uintptr_t stack_pointer) {
  uint32_t physical = 0;
  if (machine::physical_address_of(address, physical)) {
    line.add(", in the emulated PC's memory (physical address ").add_hex(physical, 5).add("h)");
  } else if (address - stack_pointer + stack_reach < 2 * stack_reach) {
    line.add(": the stack ran out (a recursion without end?)");
  } else if (address < far_literal_end) {
    auto segment = static_cast<uint16_t>(address >> 16);
    auto offset = static_cast<uint16_t>(address);
    line.add(", where the far literal 0x").add_hex(address, 8).add("L (").add_hex(segment, 4).add(":");
    line.add_hex(offset, 4).add(") would point: far literals name memory only for the segments A000h, B000h, ");
    line.add("B800h, C000h, F000h and 40h, and flat addresses only from 10000h; MK_FP(0x").add_hex(segment, 4);
    line.add(", 0x").add_hex(offset, 4).add(") reaches it");
  } else {
    line.add(", outside the emulated PC's memory");
  }
}

void on_fault(int signal_number, siginfo_t* info, void* context) {
  flush_trace_in_crash();
  const struct sigaction& before = previous_actions[signal_number];
  if (before.sa_flags & SA_SIGINFO) {
    if (before.sa_sigaction) before.sa_sigaction(signal_number, info, context);
  } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
    before.sa_handler(signal_number);
  }
  // A signal someone sent is no fault of the program's.
  bool sent = info->si_code <= 0;
  if (!sent) {
    Line line;
    line.add(program).add(": ").add(fault_name(signal_number));
    if (signal_number == SIGSEGV || signal_number == SIGBUS) {
      auto address = reinterpret_cast<uintptr_t>(info->si_addr);
      line.add(" at 0x").add_hex(address, 1);
      add_place(line, address, static_cast<uintptr_t>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RSP]));
    }
    line.write_out();
  }
  signal(signal_number, SIG_DFL);
  // The fault comes again as its instruction runs again, and meets the default action.
  if (sent) raise(signal_number);
}

}  // namespace

void give_this_thread_a_signal_stack() {
  void* stack = mmap(nullptr, signal_stack_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                     -1, 0);
  if (stack == MAP_FAILED) return;
  stack_t signal_stack{};
  signal_stack.ss_sp = stack;
  signal_stack.ss_size = signal_stack_size;
  if (sigaltstack(&signal_stack, nullptr) != 0) munmap(stack, signal_stack_size);
}

void report_crashes(std::string_view program_name) {
  size_t length = std::min(program_name.size(), sizeof program - 1);
  std::memcpy(program, program_name.data(), length);
  program[length] = 0;
  for (int signal_number : fault_signals) {
    struct sigaction action {};
    action.sa_sigaction = on_fault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, &previous_actions[signal_number]);
  }
}

}  // namespace platform

#endif
