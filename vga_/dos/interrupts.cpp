#include "dos/interrupts.h"

#include "dos/host.h"
#include "dos/services.h"
#include "dos/timer_interrupts.h"
#include "machine/processor.h"

namespace dos {
namespace {

struct InterruptTable {
  uint8_t number;
  const std::span<const InterruptFunction>* functions;
};

const InterruptTable interrupt_tables[] = {
    {0x10, &video_bios_functions}, {0x11, &equipment_bios_functions}, {0x12, &memory_size_bios_functions},
    {0x16, &keyboard_bios_functions}, {0x1A, &clock_bios_functions}, {0x21, &dos_functions},
    {0x33, &mouse_driver_functions},
};

const InterruptFunction* find_function(uint8_t number, uint16_t ax) {
  for (const InterruptTable& table : interrupt_tables) {
    if (table.number != number) continue;
    for (const InterruptFunction& function : *table.functions) {
      if ((ax & function.mask) == function.selector) return &function;
    }
  }
  return nullptr;
}

}  // namespace

void unsupported(uint8_t number, const Registers& registers) {
  machine::spend_cycles(machine::cost::bios_call);
  trace("unsupported int %02x ax=%04x", number, registers.ax);
}

void run_interrupt(uint8_t number, Registers& registers) {
  service_called();
  run_interrupt_called(number, registers);
}

void run_interrupt_called(uint8_t number, Registers& registers) {
  if (program_handles(number)) {
    machine::spend_cycles(machine::cost::bios_call);
    vector(number)();
    return;
  }
  if (const InterruptFunction* function = find_function(number, registers.ax)) {
    function->run(registers);
  } else {
    unsupported(number, registers);
  }
}

// Our programs' call: the general registers only.
REGS int86_called(int interrupt, uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
  Registers registers;
  registers.ax = ax;
  registers.bx = bx;
  registers.cx = cx;
  registers.dx = dx;
  run_interrupt_called(static_cast<uint8_t>(interrupt), registers);
  return {registers.ax, registers.bx, registers.cx, registers.dx};
}

}  // namespace dos
