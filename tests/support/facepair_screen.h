#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>

// What facepair's screen must hold between passes, for the tests that check it.

using Window = std::array<uint8_t, 65536>;

// Where the four origins stand between passes; these are the start's.
struct Origins {
  int16_t sx1 = 20;
  int16_t sy1 = 20;
  int16_t sx2 = 57;
  int16_t sy2 = 461;
};

std::string describe(const Origins& origins);
inline std::ostream& operator<<(std::ostream& out, const Origins& origins) { return out << describe(origins); }

// Both faces at their origins, the second over the first, on colour index 0.
Window faces_window(const Origins& origins);

// Empty when the windows agree, else where and how much they differ.
std::string window_difference(const Window& actual, const Window& expected);
