#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "machine/vga.h"

// Reading a shot back with zlib's own inflater and a reader of the PNG chunks
// of our own, for the tests that check shots.

struct Png {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint32_t> palette;
  // Each row's filter byte, then its indices.
  std::vector<uint8_t> rows;
};

// An 8-bit indexed PNG without interlacing; none, with the test failed, otherwise.
std::optional<Png> read_indexed_png(const std::string& path);

// A 6-bit DAC level on an 8-bit screen, as a VGA's DAC drives it, as 0xRRGGBB.
uint32_t shown(const machine::Rgb& levels);
