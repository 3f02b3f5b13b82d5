#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "machine/video_modes.h"

namespace machine {
class VideoAdapter;
}

namespace picture {

// Mode 13h's picture.
inline constexpr int picture_width = machine::screen_width;
inline constexpr int picture_height = machine::screen_height;
// Text mode's: each cell 9 dots wide and 16 lines tall. A VGA monitor shows
// either picture across its whole 4:3 screen.
inline constexpr int cell_width = 9;
inline constexpr int cell_height = 16;
inline constexpr int text_picture_width = machine::text_columns * cell_width;
inline constexpr int text_picture_height = machine::text_rows * cell_height;

// The cursor's cell when it shows in none.
inline constexpr int no_cursor = -1;

// What the screen shows at one moment: the mode, the visible bytes of the video
// window and the DAC, and in text mode what the VGA shows the cells through.
// The mouse driver's pointer, when it shows, is drawn into the pixels (an
// arrow) or the cells (a cell's colours inverted), as the screen shows it.
// Displays copy this once per refresh.
struct Frame {
  uint8_t mode = machine::text_mode;
  std::array<uint8_t, machine::visible_bytes> pixels{};
  std::array<machine::Rgb, 256> palette{};
  // The cells shown, a character and an attribute each, from the CRTC's start address.
  std::array<uint8_t, machine::text_screen_bytes> cells{};
  // The DAC register each of the 16 attribute colours shows, through the attribute controller.
  std::array<uint8_t, 16> attribute_colours{};
  // Attribute bit 7 blinks the character; without blinking it brightens the background.
  bool blinking = true;
  // Line drawing characters (C0h-DFh) carry their eighth dot into the ninth.
  bool line_graphics = true;
  // The cell the cursor is in, counted from the top left, or no_cursor when it
  // is off, empty or off the screen; its first and last line.
  int cursor_cell = no_cursor;
  uint8_t cursor_first_line = 0;
  uint8_t cursor_last_line = 0;
  // Where the blinking stands: whether blinking characters, and the cursor, are
  // in the shown half of their blink. Always shown where nothing blinks.
  bool blinking_characters_shown = true;
  bool cursor_shown = true;

  bool text() const { return mode == machine::text_mode; }
  friend bool operator==(const Frame&, const Frame&) = default;
};

// A 6-bit DAC level shown on an 8-bit screen.
constexpr uint8_t to_8_bits(uint8_t level) { return static_cast<uint8_t>(level << 2 | level >> 4); }

// A DAC register's colour on the screen, as 0xRRGGBB.
constexpr uint32_t screen_colour(const machine::Rgb& levels) {
  return uint32_t{to_8_bits(levels.red)} << 16 | uint32_t{to_8_bits(levels.green)} << 8 | to_8_bits(levels.blue);
}

// The 16 attribute colours as the screen shows them.
std::array<uint32_t, 16> attribute_screen_colours(const Frame& frame);

// The attribute colours (0-15) of a text cell with this attribute as it shows
// now: its glyph's dots in ink, the rest in paper, the cursor in foreground.
// A blinking character in the hidden half of its blink has ink and paper alike.
struct CellColours {
  int ink;
  int paper;
  int foreground;
};
CellColours cell_colours(const Frame& frame, uint8_t attribute);

// A picture as the screen shows it: pixels of 0xRRGGBB, rows top first. Mode
// 13h's is 320 × 200, text mode's 720 × 400; other modes show as a black 320 × 200.
class RgbPicture {
 public:
  RgbPicture() : RgbPicture(picture_width, picture_height) {}
  RgbPicture(int width, int height) { resize(width, height); }

  // Keeps the pixels' values only where the size stays.
  void resize(int width, int height) {
    width_ = width;
    height_ = height;
    pixels_.resize(std::size_t(width) * height);
  }
  int width() const { return width_; }
  int height() const { return height_; }
  std::size_t size() const { return pixels_.size(); }

  uint32_t* data() { return pixels_.data(); }
  const uint32_t* data() const { return pixels_.data(); }
  uint32_t& operator[](std::size_t index) { return pixels_[index]; }
  const uint32_t& operator[](std::size_t index) const { return pixels_[index]; }

  friend bool operator==(const RgbPicture&, const RgbPicture&) = default;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint32_t> pixels_;
};

// The frame the screen shows now, blinking as the adapter's count of scanned
// frames says, mode 13h's pixels as the DAC sees them through its pixel mask.
void capture_frame(const machine::VideoAdapter& video, Frame& frame);
void to_rgb(const Frame& frame, RgbPicture& picture);
// A text mode frame's 720 × 400 dots as the DAC registers they show, rows top first.
void to_text_registers(const Frame& frame, std::span<uint8_t, text_picture_width * text_picture_height> dots);

}  // namespace picture
