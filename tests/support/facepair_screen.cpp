#include "support/facepair_screen.h"

#include "../facepair/faces.h"

namespace {

// A walk reads 67 whole stored rows and the first byte of the next.
constexpr int face_walk_bytes = 67 * 63 + 1;

// Offsets are 16-bit, so nothing is clipped and the rectangle runs on across
// rows and round the end of the window.
void draw_face(Window& window, const std::array<uint8_t, sprite_size>& sprite, int16_t row_origin,
               int16_t column_origin) {
  for (int index = 0; index < face_walk_bytes; ++index) {
    int row = row_origin + index / 63;
    int column = column_origin + index % 63;
    window[static_cast<uint16_t>(row * 320 + column)] = sprite[index];
  }
}

}  // namespace

std::string describe(const Origins& origins) {
  return "first face at " + std::to_string(origins.sx1) + "," + std::to_string(origins.sy1) + ", second at " +
         std::to_string(origins.sx2) + "," + std::to_string(origins.sy2);
}

Window faces_window(const Origins& origins) {
  Window window{};
  draw_face(window, sprite1, origins.sx1, origins.sy1);
  draw_face(window, sprite2, origins.sx2, origins.sy2);
  return window;
}

std::string window_difference(const Window& actual, const Window& expected) {
  int differing = 0;
  int first = -1;
  for (int offset = 0; offset < 65536; ++offset) {
    if (actual[offset] == expected[offset]) continue;
    if (first < 0) first = offset;
    ++differing;
  }
  if (differing == 0) return "";
  return std::to_string(differing) + " bytes differ, the first at offset " + std::to_string(first) + " (row " +
         std::to_string(first / 320) + ", column " + std::to_string(first % 320) + "): " +
         std::to_string(actual[first]) + " instead of " + std::to_string(expected[first]);
}
