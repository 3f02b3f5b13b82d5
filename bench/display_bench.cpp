// What showing one frame costs the displays: the snapshot of the machine, the
// colours through the DAC, the window's scaling, the terminal's bytes,
// recording the frame into a GIF, and the flash guard.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "display/flash_guard.h"
#include "display/picture_changes.h"
#include "display/sharp_scaler.h"
#include "display/terminal/screen_painter.h"
#include "machine/generator.h"
#include "machine/machine.h"
#include "machine/memory.h"
#include "picture/frame.h"
#include "picture/gif_recorder.h"

namespace {

// picshow's picture: 124 rows of 114 grey levels, then two zero bytes.
const unsigned char image[14138] = {
#include "image.inc"
};

constexpr int window_width = 1280;
constexpr int window_height = 960;
// Mode 13h's refresh, at which the displays offer the flash guard a frame.
const auto refresh_period = std::chrono::duration_cast<display::FlashGuard::Clock::duration>(
    std::chrono::duration<double>(1 / 70.086));

// What picshow shows after its start: the picture at row 1, column 1 on black,
// under its grey palette (level i >> 2 for register i).
void show_picshow(machine::VideoAdapter& video) {
  video.set_mode(machine::graphics_mode);
  for (int index = 0; index < 256; ++index) {
    uint8_t level = static_cast<uint8_t>(index >> 2);
    video.set_dac_register(static_cast<uint8_t>(index), level, level, level);
  }
  for (int source = 0; source <= 115 * 114; ++source) {
    int row = 1 + source / 114;
    int column = 1 + source % 114;
    machine::store_byte(machine::video_window + row * machine::screen_width + column, image[source]);
  }
}

std::unique_ptr<picture::Frame> picshow_frame() {
  auto frame = std::make_unique<picture::Frame>();
  show_picshow(machine::pc().video);
  picture::capture_frame(machine::pc().video, *frame);
  return frame;
}

void capture_frame(benchmark::State& state) {
  show_picshow(machine::pc().video);
  auto frame = std::make_unique<picture::Frame>();
  for (auto _ : state) {
    picture::capture_frame(machine::pc().video, *frame);
    benchmark::DoNotOptimize(frame->pixels.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(capture_frame)->Unit(benchmark::kMicrosecond);

void plain_copy_64000_bytes(benchmark::State& state) {
  std::vector<uint8_t> source(machine::visible_bytes, 1);
  std::vector<uint8_t> target(machine::visible_bytes);
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), target.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(plain_copy_64000_bytes)->Unit(benchmark::kMicrosecond);

void palette_conversion(benchmark::State& state) {
  auto frame = picshow_frame();
  auto picture = std::make_unique<picture::RgbPicture>();
  for (auto _ : state) {
    picture::to_rgb(*frame, *picture);
    benchmark::DoNotOptimize(picture->data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(palette_conversion)->Unit(benchmark::kMicrosecond);

// A window's surface and where the picture lies on it, at 4:3. It starts a
// page, as the window system's shared memory does.
struct Window {
  Window(int width, int height)
      : pitch(width),
        area(display::fit_picture(width, height, 4, 3)),
        surface(new (std::align_val_t(4096)) uint32_t[size_t(width) * height]()) {}
  uint32_t* picture_pixels() { return surface.get() + size_t(area.top) * pitch + area.left; }
  struct PageAlignedDelete {
    void operator()(uint32_t* pixels) const { ::operator delete[](pixels, std::align_val_t(4096)); }
  };
  int pitch;
  display::PictureArea area;
  std::unique_ptr<uint32_t[], PageAlignedDelete> surface;
};

// Writing every pixel of the picture's area once at the speed of the machine's
// fastest stores, the least any conversion costs: one fill where its rows lie
// end to end, else one a row.
void plain_write(benchmark::State& state, int width, int height) {
  Window window(width, height);
  int value = 0;
  for (auto _ : state) {
    ++value;
    if (window.area.width == window.pitch) {
      std::memset(window.picture_pixels(), value, size_t(window.area.width) * window.area.height * sizeof(uint32_t));
    } else {
      for (int row = 0; row < window.area.height; ++row) {
        std::memset(window.picture_pixels() + size_t(row) * window.pitch, value, window.area.width * sizeof(uint32_t));
      }
    }
    benchmark::DoNotOptimize(window.surface.get());
    benchmark::ClobberMemory();
  }
}
void plain_write_1280x960(benchmark::State& state) { plain_write(state, window_width, window_height); }
BENCHMARK(plain_write_1280x960)->Unit(benchmark::kMicrosecond);
void plain_write_1920x1080(benchmark::State& state) { plain_write(state, 1920, 1080); }
BENCHMARK(plain_write_1920x1080)->Unit(benchmark::kMicrosecond);

// The same for the 320 × 200 picture itself.
void plain_write_320x200(benchmark::State& state) {
  std::vector<uint32_t> target(machine::visible_bytes);
  int value = 0;
  for (auto _ : state) {
    std::memset(target.data(), ++value, target.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(plain_write_320x200)->Unit(benchmark::kMicrosecond);

void scaling(benchmark::State& state, int width, int height) {
  auto frame = picshow_frame();
  auto picture = std::make_unique<picture::RgbPicture>();
  picture::to_rgb(*frame, *picture);
  Window window(width, height);
  display::SharpScaler scaler;
  scaler.set_size(picture::picture_width, picture::picture_height, window.area.width, window.area.height);
  for (auto _ : state) {
    scaler.scale(*picture, window.picture_pixels(), window.pitch);
    benchmark::DoNotOptimize(window.surface.get());
    benchmark::ClobberMemory();
  }
}
void scaling_to_1280x960(benchmark::State& state) { scaling(state, window_width, window_height); }
BENCHMARK(scaling_to_1280x960)->Unit(benchmark::kMicrosecond);
void scaling_to_1920x1080(benchmark::State& state) { scaling(state, 1920, 1080); }
BENCHMARK(scaling_to_1920x1080)->Unit(benchmark::kMicrosecond);

// All the window does for a changed frame before handing its pixels over: the
// snapshot and its comparison with the last, the colours, what changed, and
// the scaling of that. picshow's palette and the same turned round take
// turns, so every frame changes whole.
void window_conversion(benchmark::State& state, int width, int height) {
  machine::VideoAdapter& video = machine::pc().video;
  show_picshow(video);
  std::array<machine::Rgb, 256> palettes[2];
  for (int index = 0; index < 256; ++index) palettes[0][index] = video.dac_register(static_cast<uint8_t>(index));
  std::reverse_copy(palettes[0].begin(), palettes[0].end(), palettes[1].begin());
  auto frame = std::make_unique<picture::Frame>();
  auto shown_frame = std::make_unique<picture::Frame>();
  auto shown = std::make_unique<picture::RgbPicture>();
  auto picture = std::make_unique<picture::RgbPicture>();
  std::vector<display::PictureChange> changes;
  Window window(width, height);
  display::SharpScaler scaler;
  scaler.set_size(picture::picture_width, picture::picture_height, window.area.width, window.area.height);
  int turn = 0;
  for (auto _ : state) {
    turn ^= 1;
    for (int index = 0; index < 256; ++index) {
      const machine::Rgb& levels = palettes[turn][index];
      video.set_dac_register(static_cast<uint8_t>(index), levels.red, levels.green, levels.blue);
    }
    picture::capture_frame(video, *frame);
    if (*frame == *shown_frame) {
      state.SkipWithError("the frame did not change");
      break;
    }
    std::swap(frame, shown_frame);
    picture::to_rgb(*shown_frame, *picture);
    display::find_changes(*shown, *picture, changes);
    for (const display::PictureChange& change : changes) {
      scaler.scale(*picture, window.picture_pixels(), window.pitch, scaler.rows_showing(change.rows));
    }
    std::swap(shown, picture);
    benchmark::DoNotOptimize(window.surface.get());
    benchmark::ClobberMemory();
  }
}
void window_conversion_1280x960(benchmark::State& state) { window_conversion(state, window_width, window_height); }
BENCHMARK(window_conversion_1280x960)->Unit(benchmark::kMicrosecond);
void window_conversion_1920x1080(benchmark::State& state) { window_conversion(state, 1920, 1080); }
BENCHMARK(window_conversion_1920x1080)->Unit(benchmark::kMicrosecond);

// The same for a text screen full of every character in every attribute.
void text_window_conversion_1280x960(benchmark::State& state) {
  machine::VideoAdapter& video = machine::pc().video;
  video.set_mode(machine::text_mode);
  for (int cell = 0; cell < machine::text_columns * machine::text_rows; ++cell) {
    machine::store_byte(machine::text_window + cell * 2, static_cast<uint8_t>(cell));
    machine::store_byte(machine::text_window + cell * 2 + 1, static_cast<uint8_t>(cell * 7));
  }
  auto frame = std::make_unique<picture::Frame>();
  auto picture = std::make_unique<picture::RgbPicture>();
  display::SharpScaler scaler;
  scaler.set_size(picture::text_picture_width, picture::text_picture_height, window_width, window_height);
  std::vector<uint32_t> target(window_width * window_height);
  for (auto _ : state) {
    picture::capture_frame(video, *frame);
    picture::to_rgb(*frame, *picture);
    scaler.scale(*picture, target.data(), window_width);
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(text_window_conversion_1280x960)->Unit(benchmark::kMicrosecond);

// picshow's picture under palettes set at random, as its bursts leave it at
// every refresh at full speed, shown at width x height: the guard measures
// every pixel of every frame and holds most of their pixels back.
void flash_guard_palette_bursts(benchmark::State& state, int width, int height) {
  std::vector<std::unique_ptr<picture::Frame>> frames;
  std::mt19937 random(1);
  for (int count = 0; count < 16; ++count) {
    frames.push_back(picshow_frame());
    auto level = [&random] { return static_cast<uint8_t>(random() % 64); };
    for (machine::Rgb& entry : frames.back()->palette) entry = {level(), level(), level()};
  }
  display::FlashGuard guard(true);
  guard.set_shown_size(width, height);
  auto now = display::FlashGuard::Clock::now();
  size_t next = 0;
  int64_t admitted = 0;
  for (auto _ : state) {
    admitted += guard.admit(*frames[next], now);
    next = (next + 1) % frames.size();
    now += refresh_period;
  }
  state.counters["admitted"] = benchmark::Counter(static_cast<double>(admitted), benchmark::Counter::kAvgIterations);
}
void flash_guard_palette_bursts_640x480(benchmark::State& state) { flash_guard_palette_bursts(state, 640, 480); }
BENCHMARK(flash_guard_palette_bursts_640x480)->Unit(benchmark::kMicrosecond);
void flash_guard_palette_bursts_1280x960(benchmark::State& state) { flash_guard_palette_bursts(state, 1280, 960); }
BENCHMARK(flash_guard_palette_bursts_1280x960)->Unit(benchmark::kMicrosecond);
void flash_guard_palette_bursts_2880x2160(benchmark::State& state) { flash_guard_palette_bursts(state, 2880, 2160); }
BENCHMARK(flash_guard_palette_bursts_2880x2160)->Unit(benchmark::kMicrosecond);

// picshow's picture turning negative and back at every refresh on its black
// background, shown at width x height. At 320 x 240 its picture covers less
// than a quarter of a 10-degree field and every frame is admitted whole, so
// the guard also keeps each frame's transitions and forgets those a second
// old; larger, it holds the picture back and lets the rest through.
void flash_guard_flicker(benchmark::State& state, int width, int height) {
  auto picture = picshow_frame();
  auto negative = std::make_unique<picture::Frame>(*picture);
  for (int index = 1; index < 256; ++index) {
    uint8_t level = static_cast<uint8_t>(63 - picture->palette[index].red);
    negative->palette[index] = {level, level, level};
  }
  display::FlashGuard guard(true);
  guard.set_shown_size(width, height);
  auto now = display::FlashGuard::Clock::now();
  bool turn = false;
  int64_t whole = 0;
  for (auto _ : state) {
    guard.admit(turn ? *negative : *picture, now);
    whole += !guard.holding();
    turn = !turn;
    now += refresh_period;
  }
  state.counters["whole"] = benchmark::Counter(static_cast<double>(whole), benchmark::Counter::kAvgIterations);
}
void flash_guard_small_flicker(benchmark::State& state) { flash_guard_flicker(state, 320, 240); }
BENCHMARK(flash_guard_small_flicker)->Unit(benchmark::kMicrosecond);
void flash_guard_flicker_1280x960(benchmark::State& state) { flash_guard_flicker(state, 1280, 960); }
BENCHMARK(flash_guard_flicker_1280x960)->Unit(benchmark::kMicrosecond);
void flash_guard_flicker_2880x2160(benchmark::State& state) { flash_guard_flicker(state, 2880, 2160); }
BENCHMARK(flash_guard_flicker_2880x2160)->Unit(benchmark::kMicrosecond);

// The terminal's bytes for its first frame, for a frame in which every cell
// changed (the palette turned round) and for an unchanged one; the time is
// that of a frame in which every cell changed.
void terminal_paint(benchmark::State& state, display::terminal::TerminalSize size,
                    display::terminal::ColourDepth depth) {
  auto frame = picshow_frame();
  auto picture = std::make_unique<picture::RgbPicture>();
  auto turned = std::make_unique<picture::RgbPicture>();
  picture::to_rgb(*frame, *picture);
  std::reverse(frame->palette.begin(), frame->palette.end());
  picture::to_rgb(*frame, *turned);

  display::terminal::ScreenPainter painter(size, depth);
  std::string first, changed, unchanged;
  painter.paint(*picture, "", first);
  painter.paint(*turned, "", changed);
  painter.paint(*turned, "", unchanged);

  std::string out;
  bool turn = false;
  for (auto _ : state) {
    out.clear();
    painter.paint(turn ? *turned : *picture, "", out);
    turn = !turn;
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["first_frame_bytes"] = static_cast<double>(first.size());
  state.counters["changed_frame_bytes"] = static_cast<double>(changed.size());
  state.counters["unchanged_frame_bytes"] = static_cast<double>(unchanged.size());
}
using display::terminal::ColourDepth;
void terminal_paint_80x24(benchmark::State& state) { terminal_paint(state, {80, 24}, ColourDepth::true_colour); }
BENCHMARK(terminal_paint_80x24)->Unit(benchmark::kMicrosecond);
void terminal_paint_160x50(benchmark::State& state) { terminal_paint(state, {160, 50}, ColourDepth::true_colour); }
BENCHMARK(terminal_paint_160x50)->Unit(benchmark::kMicrosecond);
// In xterm's 256 colours, each cell's two found among them.
void terminal_paint_160x50_256(benchmark::State& state) { terminal_paint(state, {160, 50}, ColourDepth::xterm_256); }
BENCHMARK(terminal_paint_160x50_256)->Unit(benchmark::kMicrosecond);

// What recording costs for one frame the display shows, at 70.086 Hz, into
// /dev/null so that the disk is left out.
void record_frames(benchmark::State& state, const std::vector<std::unique_ptr<picture::Frame>>& frames) {
  constexpr std::chrono::microseconds refresh{14268};
  std::unique_ptr<picture::GifRecorder> recorder = picture::start_gif_recording("/dev/null", *frames.front());
  std::chrono::microseconds time{0};
  size_t number = 0;
  for (auto _ : state) {
    time += refresh;
    number = (number + 1) % frames.size();
    recorder->add(*frames[number], time);
  }
  recorder->finish(time);
}

void recording_still_frames(benchmark::State& state) {
  std::vector<std::unique_ptr<picture::Frame>> frames;
  frames.push_back(picshow_frame());
  record_frames(state, frames);
}
BENCHMARK(recording_still_frames)->Unit(benchmark::kMicrosecond);

// picshow's picture moved 10 pixels at every frame, as its arrows move it,
// along a row and back.
void recording_moving_picture(benchmark::State& state) {
  std::vector<std::unique_ptr<picture::Frame>> frames;
  for (int step = 0; step < 32; ++step) {
    auto frame = picshow_frame();
    int shift = 10 * (step < 16 ? step : 31 - step);
    frame->pixels.fill(0);
    for (int source = 0; source <= 115 * 114; ++source) {
      frame->pixels[(1 + source / 114) * machine::screen_width + 1 + shift + source % 114] = image[source];
    }
    frames.push_back(std::move(frame));
  }
  record_frames(state, frames);
}
BENCHMARK(recording_moving_picture)->Unit(benchmark::kMicrosecond);

// picshow at full speed: a burst of 2001 random registers before every frame.
void recording_palette_bursts(benchmark::State& state) {
  std::vector<std::unique_ptr<picture::Frame>> frames;
  machine::Generator generator;
  for (int step = 0; step < 32; ++step) {
    auto frame = picshow_frame();
    if (step > 0) frame->palette = frames.back()->palette;
    for (int count = 0; count <= 2000; ++count) {
      uint8_t red = generator.next() % 64;
      uint8_t blue = generator.next() % 64;
      uint8_t green = generator.next() % 64;
      frame->palette[generator.next() % 256] = {red, green, blue};
    }
    frames.push_back(std::move(frame));
  }
  record_frames(state, frames);
}
BENCHMARK(recording_palette_bursts)->Unit(benchmark::kMicrosecond);

}  // namespace
