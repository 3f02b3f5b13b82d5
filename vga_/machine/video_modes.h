#pragma once

#include <cstdint>

// The video modes' screens and a DAC register's colour: what a picture of the
// screen is made of, apart from the adapter that holds it (vga.h).
namespace machine {

inline constexpr uint8_t graphics_mode = 0x13;
inline constexpr uint8_t text_mode = 0x03;
inline constexpr int screen_width = 320;
inline constexpr int screen_height = 200;
inline constexpr int visible_bytes = screen_width * screen_height;
// Text mode's screen: 80 × 25 cells of a character byte and an attribute byte.
inline constexpr int text_columns = 80;
inline constexpr int text_rows = 25;
inline constexpr int text_screen_bytes = text_columns * text_rows * 2;

// One DAC register: three 6-bit levels.
struct Rgb {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

}  // namespace machine
