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

VideoAdapter::VideoAdapter() {
  for (int index = 0; index < 256; ++index) {
    Rgb entry = default_palette_entry(static_cast<uint8_t>(index));
    set_dac_register(static_cast<uint8_t>(index), entry.red, entry.green, entry.blue);
  }
}

void VideoAdapter::set_mode(uint8_t mode) {
  bool keep_memory = (mode & 0x80) != 0;
  if (!keep_memory) {
    for (uint32_t offset = 0; offset < video_window_size; ++offset) store_byte(video_window + offset, 0);
  }
  for (int index = 0; index < 256; ++index) {
    Rgb entry = default_palette_entry(static_cast<uint8_t>(index));
    set_dac_register(static_cast<uint8_t>(index), entry.red, entry.green, entry.blue);
  }
  mode_.store(mode & 0x7F, std::memory_order_relaxed);
}

void VideoAdapter::set_dac_register(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  std::atomic<uint8_t>* entry = &levels_[index * 3];
  entry[0].store(red & 0x3F, std::memory_order_relaxed);
  entry[1].store(green & 0x3F, std::memory_order_relaxed);
  entry[2].store(blue & 0x3F, std::memory_order_relaxed);
}

Rgb VideoAdapter::dac_register(uint8_t index) const {
  const std::atomic<uint8_t>* entry = &levels_[index * 3];
  return {entry[0].load(std::memory_order_relaxed), entry[1].load(std::memory_order_relaxed),
          entry[2].load(std::memory_order_relaxed)};
}

}  // namespace machine
