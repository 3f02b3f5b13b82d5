#include "dos/timer_interrupts.h"

#include <algorithm>
#include <array>

#include "dos/bios_data_area.h"
#include "dos/host.h"
#include "machine/machine.h"
#include "machine/processor.h"

namespace dos {
namespace {

// The BIOS's own handlers.
void bios_return() {}

void bios_timer_tick() {
  bios_data::count_tick();
  vector(0x1C)();
}

// How often a burst of DAC register sets or port writes reads the real clock:
// every 256 sets' cycles, a few microseconds at full speed, so that a timer
// interrupt is that late at most.
constexpr uint64_t cycles_between_clock_reads = 256 * machine::cost::set_dac_register;

bool interrupt_flag = true;
// Set while an interrupt's handler runs: the processor clears its interrupt
// flag for the handler, and the platform takes no nested interrupt.
bool in_interrupt_handler = false;
uint64_t next_due = 0;
// While the clocks show the real time, the cycle count before which a DAC
// register set or a port write leaves them unread (0 otherwise).
uint64_t next_clock_read_cycles = 0;
bool timer_started = false;

struct LastPoll {
  bool used = false;
  uint32_t source = 0;
  uint32_t value = 0;
  // The count of polls at this read (see SafePoints).
  uint64_t at = 0;
  NextChange next_change = nullptr;
};
std::array<LastPoll, 8> last_polls{};
size_t next_poll_slot = 0;

uint64_t timer_period() { return machine::pc().timer.interrupt_period(); }

bool timer_deliverable() { return interrupt_can_come() && !machine::pc().interrupt_controller.timer_masked(); }

void set_next_due(uint64_t time) {
  next_due = time;
  safe_points.next_due_cycles = machine::cycles_at(time);
  machine::set_write_look(std::max(safe_points.next_due_cycles, next_clock_read_cycles));
}

void start_timer_if_needed() {
  if (timer_started) return;
  timer_started = true;
  set_next_due(machine::emulated_time() + timer_period());
}

// The interrupt's own entry and return cost nothing: a program that never
// looks at the time must count the same cycles with or without it.
void run_timer_interrupt() {
  InterruptHandling handling;
  vector(0x08)();
}

// Lets the emulated time pass to time by pass, running the timer's interrupts on the way.
void pass_time(uint64_t time, void (*pass)(uint64_t time)) {
  start_timer_if_needed();
  while (timer_deliverable() && next_due <= time) {
    pass(next_due);
    safe_point();
  }
  pass(time);
  safe_point();
}

uint64_t next_tick(uint64_t) { return next_timer_interrupt(); }

}  // namespace

InterruptHandler vector(uint8_t number) {
  if (program_vectors[number]) return program_vectors[number];
  return number == 0x08 ? bios_timer_tick : bios_return;
}

void set_vector(uint8_t number, InterruptHandler handler) {
  trace("setvect %02x", number);
  // Setting a BIOS handler back hands the interrupt back to the BIOS.
  program_vectors[number] = (handler == bios_timer_tick || handler == bios_return) ? nullptr : handler;
  // A DAC register set must then look for the handler (services.h).
  if (number == 0x10) machine::set_every_write_looks(program_handles(0x10));
}

void run_due_timer_interrupts() {
  start_timer_if_needed();
  next_clock_read_cycles =
      machine::clocks_show_real_time() ? machine::processor_clock.cycles + cycles_between_clock_reads : 0;
  machine::set_write_look(std::max(safe_points.next_due_cycles, next_clock_read_cycles));
  if (!timer_deliverable()) return;
  uint64_t now = machine::emulated_time();
  // Those due by now, and no more: a handler's own cost must not keep the loop going.
  while (next_due <= now && timer_deliverable()) {
    set_next_due(next_due + timer_period());
    run_timer_interrupt();
  }
}

bool wait_if_polling(uint32_t source, uint32_t value, NextChange next_change) {
  if (safe_points.service_since_poll) {
    safe_points.last_service_at = safe_points.polls;
    safe_points.service_since_poll = false;
  }
  uint64_t count = ++safe_points.polls;
  LastPoll* last = nullptr;
  for (LastPoll& poll : last_polls) {
    if (poll.used && poll.source == source) last = &poll;
  }
  if (!last) {
    last_polls[next_poll_slot] = {true, source, value, count, next_change};
    next_poll_slot = (next_poll_slot + 1) % last_polls.size();
    return false;
  }
  uint64_t last_at = last->at;
  // A call since that read would have marked a count at or after it.
  bool repeated = last->value == value && safe_points.last_service_at < last_at;
  *last = {true, source, value, count, next_change};
  if (!repeated) return false;
  uint64_t now = machine::emulated_time();
  uint64_t end = next_change(now);
  for (const LastPoll& other : last_polls) {
    if (!other.used || other.source == source || other.at < last_at) continue;
    // A tick held back by a cleared interrupt flag is no change to wait for.
    if (uint64_t change = other.next_change(now); change > now) end = std::min(end, change);
  }
  pass_time(end, machine::pass_emulated_time_polling);
  return true;
}

uint32_t ticks_read_by(uint32_t source) {
  uint32_t ticks = bios_data::ticks();
  if (!wait_if_polling(source, ticks, next_tick)) return ticks;
  return bios_data::ticks();
}

void pass_time_to(uint64_t time) { pass_time(time, machine::pass_emulated_time_to); }

uint64_t next_timer_interrupt() {
  start_timer_if_needed();
  return next_due;
}

void restart_timer_interrupts() {
  timer_started = true;
  set_next_due(machine::emulated_time() + timer_period());
}

void set_interrupt_flag(bool enabled) {
  bool was_enabled = interrupt_flag;
  interrupt_flag = enabled;
  if (!enabled || was_enabled || !timer_deliverable()) return;
  uint64_t now = machine::emulated_time();
  if (next_due > now) return;
  // The one the controller kept; the others missed meanwhile are lost.
  uint64_t due = next_due;
  while (due <= now) due += timer_period();
  set_next_due(due);
  run_timer_interrupt();
}

bool interrupt_can_come() { return interrupt_flag && !in_interrupt_handler; }

InterruptHandling::InterruptHandling() { in_interrupt_handler = true; }

InterruptHandling::~InterruptHandling() { in_interrupt_handler = false; }

void halt() {
  service_called();
  if (timer_deliverable()) pass_time_to(next_timer_interrupt());
}

}  // namespace dos
