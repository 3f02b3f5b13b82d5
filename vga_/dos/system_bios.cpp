// The system BIOS's reports: the equipment (INT 11h) and the memory below
// 640 KiB (INT 12h), each the word that power-on left in the data area.

#include "dos/bios_data_area.h"
#include "dos/interrupts.h"
#include "machine/processor.h"

namespace dos {
namespace {

void equipment(Registers& registers) {
  machine::spend_cycles(machine::cost::bios_call);
  registers.ax = bios_data::read_word(bios_data::equipment);
}

void memory_size(Registers& registers) {
  machine::spend_cycles(machine::cost::bios_call);
  registers.ax = bios_data::read_word(bios_data::memory_kilobytes);
}

constexpr InterruptFunction equipment_functions[] = {{0x0000, any_ax, equipment}};
constexpr InterruptFunction memory_size_functions[] = {{0x0000, any_ax, memory_size}};

}  // namespace

const std::span<const InterruptFunction> equipment_bios_functions = equipment_functions;
const std::span<const InterruptFunction> memory_size_bios_functions = memory_size_functions;

}  // namespace dos
