#include "machine/traps.h"

#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>

#include <array>
#include <cstring>

#include "machine/address_space.h"
#include "machine/memory.h"

namespace machine {
namespace {

constexpr uintptr_t page_size = 0x1000;
constexpr greg_t trap_flag = 0x100;
constexpr greg_t carry_flag = 0x01;
constexpr greg_t zero_flag = 0x40;

TrapHandlers trap_handlers;
struct sigaction previous_fault_action;
struct sigaction previous_step_action;

// The low-memory pages left open for the instruction being stepped.
std::array<uintptr_t, 4> open_pages;
size_t open_page_count = 0;

uintptr_t low_memory_first_page() { return low_memory_host_base & ~(page_size - 1); }
uintptr_t low_memory_end() { return low_memory_host_base + low_memory_size; }

// The part of a low-memory page that stands for physical memory, as host addresses.
void page_extent(uintptr_t page, uintptr_t& first, uintptr_t& end) {
  first = page < low_memory_host_base ? low_memory_host_base : page;
  end = page + page_size > low_memory_end() ? low_memory_end() : page + page_size;
}

void open_page(uintptr_t page) {
  mprotect(reinterpret_cast<void*>(page), page_size, PROT_READ | PROT_WRITE);
  uintptr_t first;
  uintptr_t end;
  page_extent(page, first, end);
  std::memcpy(reinterpret_cast<void*>(first), &memory[first - low_memory_host_base], end - first);
  if (open_page_count < open_pages.size()) open_pages[open_page_count++] = page;
}

void close_open_pages() {
  for (size_t index = 0; index < open_page_count; ++index) {
    uintptr_t first;
    uintptr_t end;
    page_extent(open_pages[index], first, end);
    std::memcpy(&memory[first - low_memory_host_base], reinterpret_cast<void*>(first), end - first);
    mprotect(reinterpret_cast<void*>(open_pages[index]), page_size, PROT_NONE);
  }
  open_page_count = 0;
}

// A fault none of the traps takes goes to the handler that was there before,
// which takes over from here on: the faulting instruction runs again and meets
// it, and a signal someone sent is sent again.
void pass_on(const struct sigaction& previous, int signal, siginfo_t* info) {
  sigaction(signal, &previous, nullptr);
  if (info->si_code <= 0) raise(signal);
}

uint16_t low_word(greg_t value) { return static_cast<uint16_t>(value); }
void set_low_bytes(greg_t& target, uint32_t value, int width) {
  if (width == 4) {
    // A 32-bit result clears the register's upper half, as on this processor.
    target = value;
  } else {
    greg_t mask = width == 2 ? 0xFFFF : 0xFF;
    target = (target & ~mask) | (value & mask);
  }
}

// Carries out the instruction at the program counter if it is one of those
// refused in user mode; false for any other.
bool carry_out_instruction(greg_t* registers) {
  const auto* code = reinterpret_cast<const uint8_t*>(registers[REG_RIP]);
  size_t prefix = code[0] == 0x66 ? 1 : 0;
  uint8_t operation = code[prefix];
  bool immediate_port = operation == 0xE4 || operation == 0xE5 || operation == 0xE6 || operation == 0xE7;
  bool port_instruction = immediate_port || (operation >= 0xEC && operation <= 0xEF);
  if (prefix && !port_instruction) return false;
  if (port_instruction) {
    uint16_t port = immediate_port ? code[prefix + 1] : low_word(registers[REG_RDX]);
    int width = (operation & 1) == 0 ? 1 : (prefix ? 2 : 4);
    bool in = operation == 0xE4 || operation == 0xE5 || operation == 0xEC || operation == 0xED;
    if (in) {
      uint32_t value = 0;
      for (int index = 0; index < width; ++index) {
        value |= uint32_t{trap_handlers.port_read(static_cast<uint16_t>(port + index))} << (8 * index);
      }
      set_low_bytes(registers[REG_RAX], value, width);
    } else {
      auto value = static_cast<uint32_t>(registers[REG_RAX]);
      for (int index = 0; index < width; ++index) {
        trap_handlers.port_write(static_cast<uint16_t>(port + index), static_cast<uint8_t>(value >> (8 * index)));
      }
    }
    registers[REG_RIP] += static_cast<greg_t>(prefix + (immediate_port ? 2 : 1));
    return true;
  }
  switch (operation) {
    case 0xCD: {
      TrapRegisters interrupt_registers;
      interrupt_registers.ax = low_word(registers[REG_RAX]);
      interrupt_registers.bx = low_word(registers[REG_RBX]);
      interrupt_registers.cx = low_word(registers[REG_RCX]);
      interrupt_registers.dx = low_word(registers[REG_RDX]);
      interrupt_registers.si = low_word(registers[REG_RSI]);
      interrupt_registers.di = low_word(registers[REG_RDI]);
      interrupt_registers.bp = low_word(registers[REG_RBP]);
      interrupt_registers.carry = (registers[REG_EFL] & carry_flag) != 0;
      interrupt_registers.zero = (registers[REG_EFL] & zero_flag) != 0;
      // Past the instruction first: the handler may be a program's own, which returns here.
      registers[REG_RIP] += 2;
      trap_handlers.software_interrupt(code[1], interrupt_registers);
      set_low_bytes(registers[REG_RAX], interrupt_registers.ax, 2);
      set_low_bytes(registers[REG_RBX], interrupt_registers.bx, 2);
      set_low_bytes(registers[REG_RCX], interrupt_registers.cx, 2);
      set_low_bytes(registers[REG_RDX], interrupt_registers.dx, 2);
      set_low_bytes(registers[REG_RSI], interrupt_registers.si, 2);
      set_low_bytes(registers[REG_RDI], interrupt_registers.di, 2);
      set_low_bytes(registers[REG_RBP], interrupt_registers.bp, 2);
      registers[REG_EFL] &= ~(carry_flag | zero_flag);
      if (interrupt_registers.carry) registers[REG_EFL] |= carry_flag;
      if (interrupt_registers.zero) registers[REG_EFL] |= zero_flag;
      return true;
    }
    case 0xFA:
    case 0xFB:
      registers[REG_RIP] += 1;
      trap_handlers.set_interrupt_flag(operation == 0xFB);
      return true;
    case 0xF4:
      registers[REG_RIP] += 1;
      trap_handlers.halt();
      return true;
    default:
      return false;
  }
}

void on_fault(int signal, siginfo_t* info, void* context) {
  greg_t* registers = static_cast<ucontext_t*>(context)->uc_mcontext.gregs;
  auto address = reinterpret_cast<uintptr_t>(info->si_addr);
  if (info->si_code == SEGV_ACCERR && address >= low_memory_first_page() && address < low_memory_end()) {
    uint32_t physical = address < low_memory_host_base ? 0 : static_cast<uint32_t>(address - low_memory_host_base);
    trap_handlers.before_low_memory_access(physical);
    open_page(address & ~(page_size - 1));
    registers[REG_EFL] |= trap_flag;
    return;
  }
  if (info->si_code == SI_KERNEL && carry_out_instruction(registers)) return;
  pass_on(previous_fault_action, signal, info);
}

void on_step(int signal, siginfo_t* info, void* context) {
  if (open_page_count == 0) {
    pass_on(previous_step_action, signal, info);
    return;
  }
  static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_EFL] &= ~trap_flag;
  close_open_pages();
  trap_handlers.after_low_memory_access();
}

}  // namespace

void install_traps(const TrapHandlers& handlers) {
  trap_handlers = handlers;
  struct sigaction action {};
  // A handler the BIOS calls may fault in turn (a timer handler's own OUT).
  // On the thread's signal stack, where it has one: a fault of a stack that
  // has run out reaches the handlers too.
  action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  action.sa_sigaction = on_fault;
  sigaction(SIGSEGV, &action, &previous_fault_action);
  action.sa_sigaction = on_step;
  sigaction(SIGTRAP, &action, &previous_step_action);
}

}  // namespace machine
