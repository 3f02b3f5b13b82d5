#pragma once

#include <cstdint>

namespace dos {

// The registers an interrupt call hands over and takes back: the general ones,
// the segments of its far pointers (ES:DX, DS:DX) and the flags its handlers
// report in.
struct Registers {
  uint16_t ax = 0;
  uint16_t bx = 0;
  uint16_t cx = 0;
  uint16_t dx = 0;
  uint16_t si = 0;
  uint16_t di = 0;
  uint16_t bp = 0;
  uint16_t ds = 0;
  uint16_t es = 0;
  bool carry = false;
  bool zero = false;

  uint8_t al() const { return static_cast<uint8_t>(ax); }
  uint8_t ah() const { return static_cast<uint8_t>(ax >> 8); }
  uint8_t bl() const { return static_cast<uint8_t>(bx); }
  uint8_t bh() const { return static_cast<uint8_t>(bx >> 8); }
  uint8_t cl() const { return static_cast<uint8_t>(cx); }
  uint8_t ch() const { return static_cast<uint8_t>(cx >> 8); }
  uint8_t dl() const { return static_cast<uint8_t>(dx); }
  uint8_t dh() const { return static_cast<uint8_t>(dx >> 8); }
  void set_al(uint8_t value) { ax = static_cast<uint16_t>((ax & 0xFF00) | value); }
  void set_ah(uint8_t value) { ax = static_cast<uint16_t>((ax & 0x00FF) | value << 8); }
  static uint16_t word(uint8_t high, uint8_t low) { return static_cast<uint16_t>(high << 8 | low); }
};

// One function of an interrupt: the AX values it answers (ax & mask == selector),
// and what it does.
struct InterruptFunction {
  uint16_t selector;
  uint16_t mask;
  void (*run)(Registers& registers);
};

// Selectors on AH alone, and on the whole of AX.
inline constexpr uint16_t by_ah = 0xFF00;
inline constexpr uint16_t by_ax = 0xFFFF;
// An interrupt of one function, whatever AX holds.
inline constexpr uint16_t any_ax = 0x0000;

}  // namespace dos
