#include "machine/processor.h"

#include <chrono>
#include <thread>

namespace machine {
namespace {

using Clock = std::chrono::steady_clock;

uint32_t speed_cycles_per_ms = 0;
// Real time at which the emulated processor's count would have been zero; moved
// on when the program falls behind, so a long wait is not made up by a burst.
Clock::time_point emulated_start;

constexpr auto largest_lag = std::chrono::milliseconds(10);

}  // namespace

void set_processor_speed(uint32_t cycles_per_ms, bool paced) {
  speed_cycles_per_ms = cycles_per_ms;
  emulated_start = Clock::now();
  processor_clock.next_check = (cycles_per_ms != 0 && paced) ? processor_clock.cycles : UINT64_MAX;
}

void keep_pace() {
  auto emulated = std::chrono::microseconds(processor_clock.cycles * 1000 / speed_cycles_per_ms);
  auto due = emulated_start + emulated;
  auto now = Clock::now();
  if (due > now) {
    std::this_thread::sleep_until(due);
  } else if (now - due > largest_lag) {
    emulated_start += now - due;
  }
  // Look again after one emulated millisecond.
  processor_clock.next_check = processor_clock.cycles + speed_cycles_per_ms;
}

}  // namespace machine
