#include "machine/vga.h"

#include "machine/memory.h"

namespace machine {
namespace {

constexpr Rgb sixteen_colours[16] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},   {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63},  {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

constexpr uint8_t grey_ramp[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// The nine runs of 24 hues: three intensities, each at three saturations. Each run
// walks the colour wheel from blue through magenta, red, yellow, green and cyan with
// these five levels, from the lowest (the two components that are off) to full.
constexpr uint8_t hue_run_levels[9][5] = {
    {0, 16, 31, 47, 63},  {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},   {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},    {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
};

// Which of the five levels a component takes at step 0..23 of a run: it rises over
// four steps from `rise_start`, stays full for nine, falls over three and stays off.
int ramp_step(int step, int rise_start) {
  int position = (step - rise_start + 24) % 24;
  if (position < 4) return position;   // rising
  if (position < 12) return 4;         // full
  if (position < 16) return 16 - position;  // falling
  return 0;                            // off
}

// The controllers' registers as the BIOS loads them for mode 13h and for text
// mode, the standard VGA values; in text mode the cursor starts at the top left.
struct ModeRegisters {
  uint8_t crtc[crtc::register_count];
  uint8_t attribute[attribute::register_count];
};

constexpr ModeRegisters graphics_mode_registers = {
    {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x41, 0x00, 0x00, 0x00,
     0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF},
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,
     0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x41, 0x00, 0x0F, 0x00, 0x00},
};

// Lines 13 and 14 of 16 for the cursor, the palette of the 16 text colours
// (brown at 14h, the bright colours at 38h-3Fh), blinking and line graphics on.
constexpr ModeRegisters text_mode_registers = {
    {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
     0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF},
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A,
     0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x0C, 0x00, 0x0F, 0x08, 0x00},
};

}  // namespace

Rgb default_palette_entry(uint8_t index) {
  if (index < 16) return sixteen_colours[index];
  if (index < 32) {
    uint8_t level = grey_ramp[index - 16];
    return {level, level, level};
  }
  if (index >= 248) return {};
  int run = (index - 32) / 24;
  int step = (index - 32) % 24;
  const uint8_t* levels = hue_run_levels[run];
  // Red rises from step 0, green from step 8, blue from step 16 (so blue is full at step 0).
  return {levels[ramp_step(step, 0)], levels[ramp_step(step, 8)], levels[ramp_step(step, 16)]};
}

// Text mode's 64 registers: the BIOS loads no more, and leaves 64-255 as they were.
constexpr int text_palette_registers = 64;

Rgb text_palette_entry(uint8_t index) {
  auto level = [index](int two_thirds_bit, int third_bit) {
    return static_cast<uint8_t>((index >> two_thirds_bit & 1) * 42 + (index >> third_bit & 1) * 21);
  };
  return {level(2, 5), level(1, 4), level(0, 3)};
}

// The PC starts in text mode, as DOS leaves it.
VideoAdapter::VideoAdapter() { load_mode_registers(text_mode); }

void VideoAdapter::set_mode(uint8_t mode) {
  bool keep_memory = (mode & 0x80) != 0;
  mode &= 0x7F;
  if (!keep_memory) {
    fill_in(video_window, 0, video_window_size);
    // Spaces of attribute 07h, four cells an eight bytes.
    if (mode == text_mode) fill_in(text_window, 0x0720072007200720, text_window_size);
  }
  load_mode_registers(mode);
  set_pixel_mask(0xFF);
  store_shared(mode_, mode);
}

void VideoAdapter::load_mode_registers(uint8_t mode) {
  Rgb (*palette_entry)(uint8_t) = mode == graphics_mode ? default_palette_entry : text_palette_entry;
  int loaded = mode == graphics_mode ? 256 : text_palette_registers;
  for (int index = 0; index < loaded; ++index) {
    Rgb entry = palette_entry(static_cast<uint8_t>(index));
    set_dac_register(static_cast<uint8_t>(index), entry.red, entry.green, entry.blue);
  }
  const ModeRegisters& registers = mode == graphics_mode ? graphics_mode_registers : text_mode_registers;
  for (int index = 0; index < crtc::register_count; ++index) store_shared(crtc_[index], registers.crtc[index]);
  for (int index = 0; index < attribute::register_count; ++index) {
    store_shared(attribute_[index], registers.attribute[index]);
  }
}

void VideoAdapter::set_crtc_register(uint8_t index, uint8_t value) {
  if (index < crtc::register_count) store_shared(crtc_[index], value);
}

uint8_t VideoAdapter::crtc_register(uint8_t index) const {
  return index < crtc::register_count ? load_shared(crtc_[index]) : 0;
}

void VideoAdapter::set_attribute_register(uint8_t index, uint8_t value) {
  if (index < attribute::register_count) store_shared(attribute_[index], value);
}

uint8_t VideoAdapter::attribute_register(uint8_t index) const {
  return index < attribute::register_count ? load_shared(attribute_[index]) : 0;
}

void VideoAdapter::set_pointer(Pointer pointer) {
  uint32_t packed = (pointer.shown ? 0x80000000u : 0u) | uint32_t{pointer.x & 0x7FFFu} << 16 | pointer.y;
  __atomic_store_n(&pointer_, packed, __ATOMIC_RELAXED);
  __atomic_store_n(&pointer_masks_, uint32_t{pointer.screen_mask} << 16 | pointer.cursor_mask, __ATOMIC_RELAXED);
}

Pointer VideoAdapter::pointer() const {
  uint32_t packed = __atomic_load_n(&pointer_, __ATOMIC_RELAXED);
  uint32_t masks = __atomic_load_n(&pointer_masks_, __ATOMIC_RELAXED);
  return {(packed & 0x80000000u) != 0, static_cast<uint16_t>(packed >> 16 & 0x7FFF), static_cast<uint16_t>(packed),
          static_cast<uint16_t>(masks >> 16), static_cast<uint16_t>(masks)};
}

}  // namespace machine
