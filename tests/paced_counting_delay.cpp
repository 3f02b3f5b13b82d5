#include "paced_counting_delay.h"

#include <stdexcept>

#include "vga_.h"

namespace {

struct CountedTooFar : std::runtime_error {
  CountedTooFar() : std::runtime_error("the count ran past its end") {}
};

bool charged_all = false;

// Due once the count has charged all it should, and at once again after that:
// any later charge, even of no cycles, is the count running on past its end.
uint64_t stop_the_count(uint64_t cycles) {
  if (charged_all) throw CountedTooFar();
  charged_all = true;
  return cycles;
}

}  // namespace

std::optional<uint64_t> paced_delay_cycles(uint32_t start, uint32_t end, uint64_t most) {
  uint64_t before = machine::processor_clock.cycles;
  charged_all = false;
  machine::schedule_event(stop_the_count, before + most);
  std::optional<uint64_t> charged;
  try {
    delay(start, end);
    charged = machine::processor_clock.cycles - before;
  } catch (const CountedTooFar&) {
  }
  machine::schedule_event(stop_the_count, UINT64_MAX);
  return charged;
}
