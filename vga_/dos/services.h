#pragma once

// The PC services behind the programs' DOS-named calls. The headers beside this
// one bring them to global scope for the programs; the platform's own sources
// include this one, so they can use the C library as well.

#include <cstdint>

namespace dos {

// The general registers an interrupt call reads and returns.
struct REGS {
  uint16_t ax = 0;
  uint16_t bx = 0;
  uint16_t cx = 0;
  uint16_t dx = 0;
};

void int86(int interrupt, REGS* in, REGS* out);

// Waits for a key code and removes it, without echo and without looking for a break.
int getch();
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
