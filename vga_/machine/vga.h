#pragma once

#include <atomic>
#include <cstdint>

namespace machine {

inline constexpr uint8_t graphics_mode = 0x13;
inline constexpr uint8_t text_mode = 0x03;
inline constexpr int screen_width = 320;
inline constexpr int screen_height = 200;
inline constexpr int visible_bytes = screen_width * screen_height;

// One DAC register: three 6-bit levels.
struct Rgb {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The standard VGA palette that a mode switch loads.
Rgb default_palette_entry(uint8_t index);

// The VGA adapter's registers: the video mode and the 256 DAC registers. The video
// window itself is part of the machine's memory.
class VideoAdapter {
 public:
  VideoAdapter();

  // Switches mode as the BIOS does: loads the default palette and, unless bit 7
  // of the mode is set, clears the video window.
  void set_mode(uint8_t mode);
  uint8_t mode() const { return mode_.load(std::memory_order_relaxed); }

  // The DAC keeps the low six bits of each level.
  void set_dac_register(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
  Rgb dac_register(uint8_t index) const;

 private:
  std::atomic<uint8_t> mode_{text_mode};
  std::atomic<uint8_t> levels_[256 * 3];
};

}  // namespace machine
