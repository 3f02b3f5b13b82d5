#pragma once

// The PC's BIOS interrupt call, the speaker and the millisecond wait.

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

void sound(uint16_t frequency);
void nosound();
// Waits this many milliseconds on the system clock.
void delay(uint16_t milliseconds);

}  // namespace dos

using dos::REGS;
using dos::int86;
using dos::sound;
using dos::nosound;
using dos::delay;
