#pragma once

#include <cstdint>

#include "machine/memory.h"
#include "machine/video_modes.h"

namespace machine {

// The standard VGA palette that a switch to mode 13h loads.
Rgb default_palette_entry(uint8_t index);
// The DAC as a switch to text mode loads it: the EGA's 64 colours in
// registers 00h-3Fh, each bit of the index a third or two thirds of one
// component (bits 0-2 two thirds of blue, green, red; bits 3-5 a third);
// the registers above are black.
Rgb text_palette_entry(uint8_t index);

// The CRT controller's registers that text mode shows through.
namespace crtc {
inline constexpr uint8_t cursor_start = 0x0A;  // bits 0-4 the first line, bit 5 turns the cursor off
inline constexpr uint8_t cursor_end = 0x0B;    // bits 0-4 the last line
inline constexpr uint8_t start_address_high = 0x0C;
inline constexpr uint8_t start_address_low = 0x0D;
inline constexpr uint8_t cursor_location_high = 0x0E;
inline constexpr uint8_t cursor_location_low = 0x0F;
inline constexpr int register_count = 0x19;
}  // namespace crtc

// The attribute controller's: registers 00h-0Fh are the palette, a 6-bit DAC
// index for each of the 16 attribute colours.
namespace attribute {
inline constexpr uint8_t mode_control = 0x10;  // bit 2 line graphics, bit 3 blinking, bit 7 colour select of bits 5-4
inline constexpr uint8_t overscan = 0x11;  // the border's colour
inline constexpr uint8_t colour_plane_enable = 0x12;
inline constexpr uint8_t colour_select = 0x14;
inline constexpr uint8_t line_graphics = 0x04;
inline constexpr uint8_t blinking = 0x08;
inline constexpr uint8_t select_bits_5_4 = 0x80;
inline constexpr int register_count = 0x15;
}  // namespace attribute

// The mouse pointer over the picture, at a place in the mouse driver's
// coordinates: 640 × 200 in mode 13h and in text mode. In text mode the cell
// under it shows (cell AND screen mask) XOR cursor mask, character in the low
// byte and attribute in the high one (INT 33h AX 0Ah): at first the cell's
// colours inverted, neither bright nor blinking.
struct Pointer {
  bool shown = false;
  uint16_t x = 0;
  uint16_t y = 0;
  uint16_t screen_mask = 0x77FF;
  uint16_t cursor_mask = 0x7700;
  friend bool operator==(const Pointer&, const Pointer&) = default;
};

// The VGA adapter's registers: the video mode, the 256 DAC registers, and the
// CRT and attribute controllers' registers. The video window and the text
// cells are part of the machine's memory. The program's thread sets them and a
// display's reads them, a byte at a time as memory is (see memory.h); like
// memory.h, this header is part of the programs' boundary.
class VideoAdapter {
 public:
  VideoAdapter();

  // Switches mode as the BIOS does: loads the mode's DAC palette (in text mode
  // registers 0-63 alone) and controller registers and, unless bit 7 of the
  // mode is set, clears the video window, and in text mode fills the cells
  // with spaces of attribute 07h.
  void set_mode(uint8_t mode);
  uint8_t mode() const { return load_shared(mode_); }

  // The DAC keeps the low six bits of each level.
  void set_dac_register(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    uint32_t levels = uint32_t(red & 0x3F) | uint32_t(green & 0x3F) << 8 | uint32_t(blue & 0x3F) << 16;
    __atomic_store_n(&dac_[index], levels, __ATOMIC_RELAXED);
  }
  Rgb dac_register(uint8_t index) const {
    uint32_t levels = __atomic_load_n(&dac_[index], __ATOMIC_RELAXED);
    return {static_cast<uint8_t>(levels), static_cast<uint8_t>(levels >> 8), static_cast<uint8_t>(levels >> 16)};
  }

  // Registers past the controller's last are not there: writes change nothing, reads give 0.
  void set_crtc_register(uint8_t index, uint8_t value);
  uint8_t crtc_register(uint8_t index) const;
  void set_attribute_register(uint8_t index, uint8_t value);
  uint8_t attribute_register(uint8_t index) const;

  // The frames the monitor has scanned, which time the blinking: the cursor
  // changes every 8 frames and blinking characters every 16. The display that
  // shows the machine counts them; headless nobody does, and the count stays 0.
  void set_frames_scanned(uint32_t frames) { __atomic_store_n(&frames_scanned_, frames, __ATOMIC_RELAXED); }
  uint32_t frames_scanned() const { return __atomic_load_n(&frames_scanned_, __ATOMIC_RELAXED); }

  // The DAC's pixel mask (port 3C6h): each pixel's colour index is ANDed with
  // it before the DAC looks it up. A mode switch sets it to FFh.
  void set_pixel_mask(uint8_t mask) { store_shared(pixel_mask_, mask); }
  uint8_t pixel_mask() const { return load_shared(pixel_mask_); }

  // The pointer the mouse driver shows: on a PC the driver drew it into video
  // memory, saving what lay beneath; here the screen shows it over the
  // picture, and video memory holds only what the program stored.
  void set_pointer(Pointer pointer);
  Pointer pointer() const;

 private:
  // The DAC and the controllers as the mode has them.
  void load_mode_registers(uint8_t mode);

  uint8_t mode_ = text_mode;
  uint8_t pixel_mask_ = 0xFF;
  // Each register's three levels, red lowest, in one word: a display sees a
  // register before or after a set, never half of it, and setting one is a
  // single store.
  uint32_t dac_[256] = {};
  uint8_t crtc_[crtc::register_count] = {};
  uint8_t attribute_[attribute::register_count] = {};
  uint32_t frames_scanned_ = 0;
  // Shown in bit 31, x in bits 16-30, y in the low bits: read whole by the display.
  uint32_t pointer_ = 0;
  // The screen mask in the high half, the cursor mask in the low one.
  uint32_t pointer_masks_ = 0x77FF7700;
};

// The adapter of the one PC the process runs (machine.h's pc().video), for the
// video BIOS calls that a program's own code makes inline: the whole machine is
// more than the programs' boundary may see.
extern VideoAdapter& pc_video;

}  // namespace machine
