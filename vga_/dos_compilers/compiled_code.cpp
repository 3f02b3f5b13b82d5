#include "dos_compilers/compiled_code.h"

#include <algorithm>
#include <cstddef>

#include "dos/timer_interrupts.h"
#include "machine/address_space.h"
#include "machine/processor.h"

// The pass adds to the count as the first word of vga_processor_clock.
static_assert(offsetof(machine::ProcessorClock, cycles) == 0);

namespace {

// The longest the program's code runs between looks, so that what the program
// changed through the platform meanwhile (the timer's rate, a new handler)
// and the mouse are seen that late at most: about 0.4 ms on the 8086 preset,
// 30 µs on the 486, a few microseconds of this machine's time at full speed.
constexpr uint64_t cycles_between_looks = 2000;

}  // namespace

uint64_t vga_compiled_code_next_look = UINT64_MAX;
const uintptr_t vga_compiled_code_trapped_first = machine::low_memory_host_base & ~uintptr_t{0xFFF};
const uintptr_t vga_compiled_code_trapped_end =
    (machine::low_memory_host_base + machine::low_memory_size + 0xFFF) & ~uintptr_t{0xFFF};

void vga_compiled_code_look() {
  machine::ProcessorClock& clock = machine::processor_clock;
  if (clock.cycles >= clock.next_check) machine::run_due_events();
  dos::safe_point();
  uint64_t next_look = std::min(clock.next_check, clock.cycles + cycles_between_looks);
  if (dos::safe_points.next_due_cycles > clock.cycles) next_look = std::min(next_look, dos::safe_points.next_due_cycles);
  vga_compiled_code_next_look = next_look;
}
