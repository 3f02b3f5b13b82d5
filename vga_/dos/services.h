#pragma once

// The PC services behind the programs' DOS-named calls. The headers beside this
// one bring them to global scope for the programs; the platform's own sources
// include this one, so they can use the C library as well.

#include <cstdint>

#include "dos/timer_interrupts.h"
#include "machine/processor.h"
#include "machine/vga.h"

namespace dos {

// The general registers an interrupt call reads and returns.
struct REGS {
  uint16_t ax = 0;
  uint16_t bx = 0;
  uint16_t cx = 0;
  uint16_t dx = 0;
};

// int86 once its safe point has been passed: the interrupt as run_interrupt
// (interrupts.h) runs it. The registers go one by one and come back by value,
// so that the inline call keeps them in the processor's registers as they are.
REGS int86_called(int interrupt, uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx);

// Each program is built twice (see vga_.h), and its copies count the cycles of
// a DAC register as the rest of its own code does: only counted at full speed,
// so that a loop of register sets keeps everything in registers, and on the
// real clock's pace when built to keep a set speed. There, while nothing is due
// and the program has no handler for INT 10h, one comparison stands for the
// set's look at the clocks (write_called), the check of its cycles and the
// look for the handler; otherwise they come in their usual order.
// dac_register_set_called says whether the set takes that slower way.
#if defined(VGA_PACED_PROGRAM)
inline namespace paced_program {
inline bool dac_register_set_called() {
  safe_points.service_since_poll = true;
  if (machine::mouse_events_waiting()) [[unlikely]] run_mouse_events();
  if (machine::processor_clock.cycles < machine::processor_clock.next_write_check) [[likely]] return false;
  if (machine::processor_clock.cycles >= machine::processor_clock.write_look) run_due_timer_interrupts();
  return true;
}
inline void charge_dac_register(bool slower) {
  if (slower) {
    machine::spend_cycles(machine::cost::set_dac_register);
  } else {
    machine::count_cycles(machine::cost::set_dac_register);
  }
}
#else
inline namespace full_speed_program {
inline bool dac_register_set_called() {
  write_called();
  return true;
}
inline void charge_dac_register(bool) { machine::count_cycles(machine::cost::set_dac_register); }
#endif

// INT n as run_interrupt runs it. Setting one DAC register (INT 10h AX 1010h),
// which programs do thousands of times a frame, is done here, inline, unless
// the program has a handler of its own for INT 10h.
inline void int86(int interrupt, REGS* in, REGS* out) {
  REGS regs = *in;
  bool dac_register_set = interrupt == 0x10 && regs.ax == 0x1010;
  bool slower = true;
  if (dac_register_set) {
    slower = dac_register_set_called();
  } else {
    service_called();
  }
  if (!dac_register_set || (slower && program_handles(0x10))) {
    *out = int86_called(interrupt, regs.ax, regs.bx, regs.cx, regs.dx);
    return;
  }
  charge_dac_register(slower);
  machine::pc_video.set_dac_register(regs.bx & 0xFF, regs.dx >> 8, regs.cx >> 8, regs.cx & 0xFF);
  *out = regs;
}

}  // namespace

// Waits for a key code and removes it, without echo and without looking for a break.
int getch();
// A key code as DOS's console reads that look for a break take it: a Ctrl-Break
// pressed before or while it waits ends the run as a break.
int getch_checking_break();
// Nonzero when a key code is waiting; ends the process on a pending break.
int kbhit();

void sound(uint16_t frequency);
void nosound();
// Waits this many milliseconds on the system clock.
void delay(uint16_t milliseconds);

// Seconds since 1 January 1970, also stored through seconds unless it is null.
int32_t time(int32_t* seconds);

void srand(uint16_t seed);
int16_t rand();
// Ends the process with the low eight bits of status.
[[noreturn]] void exit(int status);

}  // namespace dos
