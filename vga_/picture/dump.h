#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "machine/memory.h"
#include "machine/video_modes.h"

namespace machine {
class VideoAdapter;
}

namespace picture {

// What a dump holds: the whole video window, the 256 DAC registers and the mode.
// Its file is the window's 65536 bytes, then red, green and blue (0–63) of each
// register in turn, then the mode byte.
struct Dump {
  std::array<uint8_t, machine::video_window_size> window{};
  std::array<machine::Rgb, 256> dac{};
  uint8_t mode = 0;
};

inline constexpr size_t dump_file_size = machine::video_window_size + 256 * 3 + 1;

Dump capture_dump(const machine::VideoAdapter& video);
std::vector<uint8_t> encode_dump(const Dump& dump);
// Throws std::runtime_error when the bytes are not a dump.
Dump decode_dump(const std::vector<uint8_t>& bytes);

// Throw std::runtime_error with the reason.
void write_dump(const std::string& path, const Dump& dump);
Dump read_dump(const std::string& path);

// The text screen's cells as a program stores them at B800:0000: a character
// and an attribute for each of the 80 × 25, row by row. Their file is these
// 4000 bytes.
using TextCells = std::array<uint8_t, machine::text_screen_bytes>;

TextCells capture_text_cells();
// Throws std::runtime_error with the reason.
void write_text_cells(const std::string& path, const TextCells& cells);

}  // namespace picture
