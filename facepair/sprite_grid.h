#pragma once

// Face tables written as pictures: each grid row is one stored row of the
// table, '.' for background and '#' for the face, so the faces can be seen in
// the source and the tables are still built at compile time.

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr std::size_t sprite_rows = 71;
inline constexpr std::size_t sprite_columns = 63;
// The rows, then two zero bytes that no walk reads.
inline constexpr std::size_t sprite_size = sprite_rows * sprite_columns + 2;

inline constexpr uint8_t sprite_background = 255;

// One string literal per row.
using SpriteGrid = char[sprite_rows][sprite_columns + 1];

consteval std::array<uint8_t, sprite_size> sprite_from_grid(const SpriteGrid& grid, uint8_t face_colour) {
  std::array<uint8_t, sprite_size> sprite{};
  for (std::size_t row = 0; row < sprite_rows; ++row) {
    for (std::size_t column = 0; column < sprite_columns; ++column) {
      char cell = grid[row][column];
      uint8_t& pixel = sprite[row * sprite_columns + column];
      if (cell == '.') {
        pixel = sprite_background;
      } else if (cell == '#') {
        pixel = face_colour;
      } else {
        // Not a constant expression: a row too short or a stray character stops
        // the build, and a row too long does not fit its literal.
        throw "sprite grid cell is neither '.' nor '#'";
      }
    }
  }
  return sprite;
}
