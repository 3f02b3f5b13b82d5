#pragma once

#include <cstdint>

namespace machine {

// The C library's linear congruential generator: 32-bit state, 15-bit results.
class Generator {
 public:
  void seed(uint16_t seed) { state_ = seed; }

  int16_t next() {
    state_ = state_ * 22695477u + 1;
    return static_cast<int16_t>((state_ >> 16) & 0x7FFF);
  }

 private:
  uint32_t state_ = 1;
};

}  // namespace machine
