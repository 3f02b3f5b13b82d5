#pragma once

#include <cstdint>

#include "dos/mouse_driver.h"
#include "machine/mouse_events.h"
#include "machine/processor.h"

// Interrupt vectors, the timer's interrupt, and how a program's waits pass the
// PC's time. The program's thread is the PC's processor: the timer's handlers
// run on it whenever the program calls the platform (each call, port access,
// trapped instruction or HLT is a safe point), as many as are due by the
// emulated time, while the interrupt flag is set and the interrupt controller
// lets them through.
namespace dos {

using InterruptHandler = void (*)();

// What the checks below look at, here so that a call made inline in the
// programs' own code (int86's DAC register, services.h) makes them inline too.
// The programs' own handlers, null where the BIOS's runs.
inline InterruptHandler program_vectors[256] = {};
struct SafePoints {
  // Polls are counted; a call of the platform that is not a poll sets a flag,
  // which the next poll turns into the count the call came at, so that a poll
  // can tell whether one came since the last poll of its source (a store of a
  // constant, where a count of the calls would make each call wait for the
  // last one's).
  uint64_t polls = 0;
  bool service_since_poll = false;
  uint64_t last_service_at = 0;
  // The cycle count at which the next timer interrupt comes (0 when only the
  // clock can tell), so that a safe point with nothing due costs one comparison
  // besides its look at the mouse.
  uint64_t next_due_cycles = 0;
  // The same for a write that programs make thousands of times a frame (a
  // DAC register set, an OUT) is the processor clock's write_look: while the
  // clocks show the real time, it is also no earlier than some cycles after
  // their last read, so that a burst of writes reads the clock once every so
  // many, not at each.
};
inline SafePoints safe_points;

// The vector's handler: the program's own if it set one, else the BIOS's
// (for 08h the tick counter that calls 1Ch, for the rest an IRET).
InterruptHandler vector(uint8_t number);
void set_vector(uint8_t number, InterruptHandler handler);
// Whether the program has set a handler of its own for the interrupt.
inline bool program_handles(uint8_t number) { return program_vectors[number] != nullptr; }

// Runs the timer's interrupts due by now: safe_point's work once something may be due.
void run_due_timer_interrupts();
// Runs the mouse's events for the program's handler, and the timer's interrupts due by now.
inline void safe_point() {
  if (machine::mouse_events_waiting()) [[unlikely]] run_mouse_events();
  if (machine::processor_clock.cycles >= safe_points.next_due_cycles) run_due_timer_interrupts();
}
// A safe point that is also something the program did: it tells a wait apart
// from a program's work (see wait_if_polling).
inline void service_called() {
  safe_points.service_since_poll = true;
  safe_point();
}
// service_called for a DAC register set or a port write, which count their
// cycles every time: while the clocks show the real time, it looks at them
// only once the writes since the last look have counted enough cycles.
inline void write_called() {
  safe_points.service_since_poll = true;
  if (machine::mouse_events_waiting()) [[unlikely]] run_mouse_events();
  if (machine::processor_clock.cycles >= machine::processor_clock.write_look) [[unlikely]] run_due_timer_interrupts();
}
// When a source the program polls next reads otherwise, after a time.
using NextChange = uint64_t (*)(uint64_t time);
// Whether this read of a source (a port, the tick count) gave the value that
// the last read of it gave, with nothing but polls done through the platform in
// between: the program waits for it to change. The emulated time then passes
// to its next change, or sooner to the next change of any other source polled
// since that last read, so that a loop that polls several sees every change of
// each; the caller reads the source again.
bool wait_if_polling(uint32_t source, uint32_t value, NextChange next_change);

// Lets the emulated time pass to time, running the timer's interrupts on the way.
void pass_time_to(uint64_t time);
// When the next timer interrupt is due.
uint64_t next_timer_interrupt();
// The BIOS's tick count as a read of it through source sees it: when that
// read waits for it to change (wait_if_polling), the time passes to the next tick.
uint32_t ticks_read_by(uint32_t source);
// The timer chip's channel 0 was loaded anew: its interrupts count from now.
void restart_timer_interrupts();

// CLI and STI. Interrupts missed while the flag was clear are lost but one, as
// the interrupt controller keeps only one.
void set_interrupt_flag(bool enabled);
// HLT: waits for the next timer interrupt.
void halt();

// Whether a device's interrupt can come now: the interrupt flag is set and no
// interrupt's handler runs, for the processor clears the flag for one.
bool interrupt_can_come();
// While one lives, an interrupt's handler runs.
class InterruptHandling {
 public:
  InterruptHandling();
  ~InterruptHandling();
  InterruptHandling(const InterruptHandling&) = delete;
  InterruptHandling& operator=(const InterruptHandling&) = delete;
};

}  // namespace dos
