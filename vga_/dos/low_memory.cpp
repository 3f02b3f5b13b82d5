#include "dos/low_memory.h"

#include "dos/bios_data_area.h"
#include "dos/host.h"
#include "dos/timer_interrupts.h"
#include "machine/machine.h"
#include "machine/processor.h"

namespace dos {
namespace {

bool in_tick_count(uint32_t physical) {
  return physical >= bios_data::timer_ticks && physical <= bios_data::timer_midnight;
}

bool in_keyboard_buffer(uint32_t physical) {
  return physical >= bios_data::keyboard_head && physical < bios_data::keyboard_buffer_end;
}

}  // namespace

void before_low_memory_access(uint32_t physical_address) {
  machine::spend_cycles(machine::cost::memory_access);
  if (in_tick_count(physical_address)) {
    safe_point();
    ticks_read_by(bios_data::timer_ticks);
  } else {
    service_called();
    if (in_keyboard_buffer(physical_address) && !machine::pc().keyboard.peek() && host().keys_wanted) {
      host().keys_wanted(false);
    }
  }
  bios_data::show_keyboard();
}

void after_low_memory_access() { bios_data::take_keyboard_changes(); }

}  // namespace dos
