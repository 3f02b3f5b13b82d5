#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "machine/generator.h"
#include "picture/frame.h"
#include "picture/gif_recorder.h"
#include "support/gif_reading.h"
#include "support/output_files.h"
#include "support/program_run.h"

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

constexpr int width = picture::picture_width;
constexpr int height = picture::picture_height;
// The GIF's time step and the most hundredths one frame's delay holds.
constexpr microseconds step = milliseconds(20);
constexpr int longest_delay = 65534;
// A VGA's refresh period at 70.086 Hz.
constexpr microseconds refresh{14268};

struct Fed {
  picture::Frame frame;
  microseconds time;
};

// What is fed to a recorder: frames from time zero on, and the end.
struct Feed {
  std::vector<Fed> frames;
  microseconds end{0};
};

const Rectangle whole{0, 0, width, height};
const Rectangle text_whole{0, 0, picture::text_picture_width, picture::text_picture_height};

// Stripes of every index under a palette in which every register differs.
picture::Frame pattern() {
  picture::Frame frame;
  frame.mode = machine::graphics_mode;
  for (int offset = 0; offset < machine::visible_bytes; ++offset) {
    frame.pixels[offset] = static_cast<uint8_t>(offset % width + 2 * (offset / width));
  }
  for (int index = 0; index < 256; ++index) {
    frame.palette[index] = {static_cast<uint8_t>(index >> 2), static_cast<uint8_t>((255 - index) >> 2),
                            static_cast<uint8_t>(index & 3)};
  }
  return frame;
}

picture::Frame with_square(picture::Frame frame, Rectangle area, uint8_t index) {
  for (int row = area.top; row < area.top + area.height; ++row) {
    for (int column = area.left; column < area.left + area.width; ++column) frame.pixels[row * width + column] = index;
  }
  return frame;
}

picture::Frame with_palette_entry(picture::Frame frame, uint8_t index, machine::Rgb entry) {
  frame.palette[index] = entry;
  return frame;
}

// The same colours through other indices: every index and register turned round.
picture::Frame turned_round(picture::Frame frame) {
  for (uint8_t& pixel : frame.pixels) pixel = static_cast<uint8_t>(255 - pixel);
  std::reverse(frame.palette.begin(), frame.palette.end());
  return frame;
}

// Text mode as a mode switch leaves it: blank, black, no cursor.
picture::Frame blank_text_screen() {
  picture::Frame frame;
  frame.mode = machine::text_mode;
  for (int cell = 0; cell < machine::text_columns * machine::text_rows; ++cell) {
    frame.cells[cell * 2] = ' ';
    frame.cells[cell * 2 + 1] = 0x07;
  }
  return frame;
}

// A text screen with something in the video window, which it does not show:
// characters in two of the palette's colours, as the attribute colours pick them.
picture::Frame text_screen(uint8_t junk) {
  picture::Frame frame = pattern();
  frame.mode = machine::text_mode;
  frame.pixels.fill(junk);
  for (int cell = 0; cell < machine::text_columns * machine::text_rows; ++cell) {
    frame.cells[cell * 2] = static_cast<uint8_t>('A' + cell % 26);
    frame.cells[cell * 2 + 1] = 0x1E;
  }
  frame.attribute_colours[1] = 40;
  frame.attribute_colours[14] = 200;
  return frame;
}

// What picshow's palette bursts do: 2001 registers set at random.
picture::Frame burst(picture::Frame frame, machine::Generator& generator) {
  for (int count = 0; count <= 2000; ++count) {
    uint8_t red = generator.next() % 64;
    uint8_t green = generator.next() % 64;
    uint8_t blue = generator.next() % 64;
    frame.palette[generator.next() % 256] = {red, green, blue};
  }
  return frame;
}

// A small square on index 1 under pattern's palette, and the same with register 200 changed.
const Rectangle spot{50, 30, 10, 12};
picture::Frame spot_frame() { return with_square(with_square(pattern(), whole, 1), spot, 200); }
picture::Frame spot_recoloured() { return with_palette_entry(spot_frame(), 200, {63, 0, 0}); }

// A picture moving one pixel a refresh, each frame 70.086 Hz after the one before.
Feed moving_square() {
  Feed feed;
  for (int count = 0; count < 36; ++count) {
    feed.frames.push_back({with_square(pattern(), {10 + count, 20, 16, 16}, 9), count * refresh});
  }
  feed.end = 36 * refresh;
  return feed;
}

Feed palette_bursts() {
  machine::Generator generator;
  Feed feed;
  picture::Frame frame = pattern();
  for (int count = 0; count < 30; ++count) {
    frame = burst(frame, generator);
    feed.frames.push_back({frame, count * refresh});
  }
  feed.end = 30 * refresh;
  return feed;
}

// Frames 30 ms apart, half a step off the grid every other time.
Feed every_30_ms() {
  Feed feed;
  for (int count = 0; count <= 10; ++count) {
    feed.frames.push_back({with_square(pattern(), {count * 20, 0, 20, 20}, 0), count * milliseconds(30)});
  }
  feed.end = milliseconds(330);
  return feed;
}

std::vector<Fed> frames_at(std::initializer_list<std::pair<picture::Frame, milliseconds>> frames) {
  std::vector<Fed> fed;
  for (const auto& [frame, time] : frames) fed.push_back({frame, time});
  return fed;
}

Rectangle bounds_of_change(const picture::RgbPicture& before, const picture::RgbPicture& after) {
  int width = after.width();
  int height = after.height();
  int left = width, top = height, right = -1, bottom = -1;
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      if (before[row * width + column] == after[row * width + column]) continue;
      left = std::min(left, column);
      right = std::max(right, column);
      top = std::min(top, row);
      bottom = std::max(bottom, row);
    }
  }
  return right < 0 ? Rectangle{} : Rectangle{left, top, right - left + 1, bottom - top + 1};
}

bool blank_text(const picture::Frame& frame) {
  if (!frame.text()) return false;
  picture::RgbPicture shot;
  picture::to_rgb(frame, shot);
  return std::all_of(shot.data(), shot.data() + shot.size(), [](uint32_t colour) { return colour == 0; });
}

// The fed frame whose picture the step shows: the last before its middle.
size_t fed_before_step(const Feed& feed, int64_t number) {
  size_t fed = 0;
  while (fed + 1 < feed.frames.size() && feed.frames[fed + 1].time < number * step + step / 2) ++fed;
  return fed;
}

// The frame as a recording's canvas shows it: as a shot does on a canvas of its
// size; mode 13h's pixels doubled and centred between black bars on text
// mode's; on mode 13h's, text mode's every 2.25th dot of every other line.
picture::RgbPicture on_canvas(const picture::Frame& frame, int width, int height) {
  picture::RgbPicture shot;
  picture::to_rgb(frame, shot);
  if (shot.width() == width) return shot;
  picture::RgbPicture canvas(width, height);
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      uint32_t& dot = canvas[row * width + column];
      if (frame.text()) {
        dot = shot[2 * row * shot.width() + column * 9 / 4];
      } else {
        int x = column - (width - 2 * shot.width()) / 2;
        dot = x >= 0 && x < 2 * shot.width() ? shot[row / 2 * shot.width() + x / 2] : 0;
      }
    }
  }
  return canvas;
}

// What a case expects on top of what every recording must be; empty lists are not checked.
struct Expected {
  std::vector<int> delays;
  std::vector<bool> own_colours;
  std::vector<Rectangle> areas;
};

// Checks the GIF against what was fed: laid frame over frame (each kept in
// place), every 20 ms step must show the picture fed last before the step's
// middle, with the indices and colours that frame had; each frame starts
// within 10 ms of its picture's time and after a change of picture; each
// frame after the first is cropped to exactly what changed; a frame carries
// a colour table of its own exactly when its colours differ from the global
// ones; the GIF loops and lasts until the end.
void expect_recording(const Gif& gif, const Feed& feed, const Expected& expected = {}) {
  ASSERT_FALSE(gif.images.empty());
  // The canvas is the size of the first picture that shows something, as the
  // screen showed it: a blank text screen before it does not decide.
  size_t deciding = fed_before_step(feed, 0);
  while (deciding + 1 < feed.frames.size() && blank_text(feed.frames[deciding].frame)) ++deciding;
  bool text_canvas = feed.frames[deciding].frame.text() && !blank_text(feed.frames[deciding].frame);
  const int width = text_canvas ? picture::text_picture_width : picture::picture_width;
  const int height = text_canvas ? picture::text_picture_height : picture::picture_height;
  EXPECT_EQ(gif.width, width);
  EXPECT_EQ(gif.height, height);
  EXPECT_TRUE(gif.loops_for_ever);

  std::vector<picture::RgbPicture> shown(feed.frames.size());
  for (size_t number = 0; number < feed.frames.size(); ++number) {
    shown[number] = on_canvas(feed.frames[number].frame, width, height);
  }
  // Each fed frame's first look-alike, so that steps compare numbers.
  std::vector<size_t> look(feed.frames.size());
  for (size_t number = 0; number < feed.frames.size(); ++number) {
    look[number] = number;
    for (size_t earlier = 0; earlier < number; ++earlier) {
      if (shown[earlier] == shown[number]) {
        look[number] = earlier;
        break;
      }
    }
  }
  // The frame fed last before a time.
  auto fed_before = [&](microseconds time) {
    size_t number = 0;
    while (number + 1 < feed.frames.size() && feed.frames[number + 1].time < time) ++number;
    return number;
  };

  auto canvas = std::make_unique<picture::RgbPicture>(width, height);
  auto before = std::make_unique<picture::RgbPicture>(width, height);
  microseconds start{0};
  std::vector<int> delays;
  std::vector<bool> own_colours;
  std::vector<Rectangle> areas;
  for (size_t number = 0; number < gif.images.size(); ++number) {
    SCOPED_TRACE("frame " + std::to_string(number) + " at " + std::to_string(start.count()) + " us");
    const GifImage& image = gif.images[number];
    delays.push_back(image.delay);
    own_colours.push_back(image.own_colours);
    areas.push_back(image.area);
    EXPECT_EQ(image.disposal, DISPOSE_DO_NOT);
    EXPECT_GT(image.delay, 0);
    EXPECT_EQ(image.delay % 2, 0);
    EXPECT_EQ(image.own_colours, image.colours != gif.global);
    if (number == 0) {
      EXPECT_EQ(image.area, (Rectangle{0, 0, width, height}));
      EXPECT_FALSE(image.own_colours);
    }
    ASSERT_GE(image.area.left, 0);
    ASSERT_GE(image.area.top, 0);
    ASSERT_LE(image.area.left + image.area.width, width);
    ASSERT_LE(image.area.top + image.area.height, height);

    *before = *canvas;
    for (int row = 0; row < image.area.height; ++row) {
      for (int column = 0; column < image.area.width; ++column) {
        (*canvas)[(image.area.top + row) * width + image.area.left + column] =
            image.colours[image.indices[row * image.area.width + column]];
      }
    }
    bool goes_on = number > 0 && gif.images[number - 1].delay == longest_delay && *canvas == *before;
    if (goes_on) {
      EXPECT_EQ(image.area, (Rectangle{0, 0, 1, 1}));
    } else if (number > 0) {
      EXPECT_NE(*canvas, *before) << "a frame that changes nothing";
      EXPECT_EQ(image.area, bounds_of_change(*before, *canvas));
    }

    // The picture of the frame's first step, from the first fed frame that showed it.
    size_t sampled = fed_before(start + step / 2);
    size_t began = sampled;
    while (began > 0 && shown[began - 1] == shown[sampled]) --began;
    EXPECT_EQ(*canvas, shown[sampled]) << "shows other colours than fed frame " << sampled;
    if (!goes_on) {
      EXPECT_LE(std::chrono::abs(feed.frames[began].time - start), milliseconds(10));
    }
    const picture::Frame& fed = feed.frames[began].frame;
    // Where the canvas is mode 13h's own, each pixel's index too.
    if (fed.mode == machine::graphics_mode && width == picture::picture_width) {
      EXPECT_EQ(image.colours, colours_of(fed));
      int wrong_indices = 0;
      for (int row = 0; row < image.area.height; ++row) {
        for (int column = 0; column < image.area.width; ++column) {
          int offset = (image.area.top + row) * width + image.area.left + column;
          wrong_indices += image.indices[row * image.area.width + column] != fed.pixels[offset];
        }
      }
      EXPECT_EQ(wrong_indices, 0) << "indices other than fed frame " << began << "'s";
    }
    microseconds end = start + image.delay * milliseconds(10);
    for (microseconds moment = start; moment < end; moment += step) {
      size_t at_moment = fed_before(moment + step / 2);
      if (look[at_moment] != look[sampled]) {
        ADD_FAILURE() << "at " << moment.count() << " us the GIF shows fed frame " << sampled << " instead of "
                      << at_moment;
        break;
      }
    }
    start = end;
  }
  EXPECT_EQ(*canvas, shown.back()) << "the last picture is lost";
  EXPECT_GE(start, feed.end - milliseconds(10));
  EXPECT_LE(start, std::max(feed.end + milliseconds(10), start - gif.images.back().delay * milliseconds(10) + step));
  if (!expected.delays.empty()) {
    EXPECT_EQ(delays, expected.delays);
  }
  if (!expected.own_colours.empty()) {
    EXPECT_EQ(own_colours, expected.own_colours);
  }
  if (!expected.areas.empty()) {
    EXPECT_EQ(areas, expected.areas);
  }
}

void record(const std::string& path, const Feed& feed) {
  std::unique_ptr<picture::GifRecorder> recorder = picture::start_gif_recording(path, feed.frames.front().frame);
  for (size_t number = 1; number < feed.frames.size(); ++number) recorder->add(feed.frames[number].frame, feed.frames[number].time);
  recorder->finish(feed.end);
}

TEST(GifRecorder, RecordsWhatEachStepShowed) {
  struct Case {
    const char* name;
    // Made when the case runs: the frames are large.
    Feed (*feed)();
    Expected expected;
  };
  const Rectangle square{0, 0, 5, 5};
  const Case cases[] = {
      {"one still picture", [] { return Feed{frames_at({{pattern(), milliseconds(0)}}), milliseconds(1000)}; },
       {{100}, {false}, {whole}}},
      {"identical frames make one frame",
       [] {
         return Feed{frames_at({{spot_frame(), milliseconds(0)},
                                {spot_frame(), milliseconds(14)},
                                {spot_frame(), milliseconds(28)},
                                {spot_recoloured(), milliseconds(500)},
                                {spot_recoloured(), milliseconds(514)}}),
                     milliseconds(1000)};
       },
       {{50, 50}, {false, true}, {whole, spot}}},
      {"a picture moving at 70 Hz", moving_square, {}},
      {"a palette entry recolours only its pixels; the first palette back needs no table",
       [] {
         return Feed{frames_at({{spot_frame(), milliseconds(0)},
                                {spot_recoloured(), milliseconds(500)},
                                {spot_frame(), milliseconds(800)}}),
                     milliseconds(1000)};
       },
       {{50, 30, 20}, {false, true, false}, {whole, spot, spot}}},
      {"the same colours through other indices are no change",
       [] {
         return Feed{frames_at({{pattern(), milliseconds(0)}, {turned_round(pattern()), milliseconds(300)}}),
                     milliseconds(1000)};
       },
       {{100}, {false}, {}}},
      {"a register no pixel uses is no change",
       [] {
         return Feed{frames_at({{spot_frame(), milliseconds(0)},
                                {with_palette_entry(spot_frame(), 77, {1, 2, 3}), milliseconds(300)}}),
                     milliseconds(1000)};
       },
       {{100}, {false}, {}}},
      {"a picture shorter than a step gives way to the next",
       [] {
         return Feed{frames_at({{with_square(pattern(), {0, 0, 5, 5}, 1), milliseconds(0)},
                                {with_square(pattern(), {0, 0, 5, 5}, 2), milliseconds(25)},
                                {with_square(pattern(), {0, 0, 5, 5}, 3), milliseconds(28)},
                                {with_square(pattern(), {0, 0, 5, 5}, 4), milliseconds(60)}}),
                     milliseconds(100)};
       },
       {{2, 4, 4}, {}, {whole, square, square}}},
      {"back to the picture before within a step",
       [] {
         return Feed{frames_at({{with_square(pattern(), {0, 0, 5, 5}, 1), milliseconds(0)},
                                {with_square(pattern(), {0, 0, 5, 5}, 2), milliseconds(33)},
                                {with_square(pattern(), {0, 0, 5, 5}, 1), milliseconds(36)},
                                {with_square(pattern(), {0, 0, 5, 5}, 3), milliseconds(80)}}),
                     milliseconds(120)};
       },
       {{8, 4}, {}, {whole, square}}},
      {"text mode first: its characters as shots show them, mode 13h doubled between black bars",
       [] {
         return Feed{frames_at({{text_screen(0), milliseconds(0)},
                                {with_palette_entry(pattern(), 0, {0, 0, 0}), milliseconds(100)},
                                {text_screen(5), milliseconds(300)},
                                {text_screen(9), milliseconds(350)}}),
                     milliseconds(500)};
       },
       {{10, 20, 20}, {false, true, false}, {text_whole, text_whole, text_whole}}},
      {"a blank text screen first waits for the picture that decides the canvas",
       [] {
         return Feed{frames_at({{blank_text_screen(), milliseconds(0)}, {text_screen(0), milliseconds(100)}}),
                     milliseconds(200)};
       },
       {{10, 10}, {}, {text_whole, text_whole}}},
      {"a blank text screen before mode 13h keeps mode 13h's canvas",
       [] {
         return Feed{frames_at({{blank_text_screen(), milliseconds(0)}, {pattern(), milliseconds(100)},
                                {blank_text_screen(), milliseconds(200)}}),
                     milliseconds(300)};
       },
       {{10, 10, 10}, {}, {whole, whole, whole}}},
      {"mode 13h first: text mode shown on its canvas",
       [] {
         return Feed{frames_at({{pattern(), milliseconds(0)}, {text_screen(0), milliseconds(100)}}), milliseconds(200)};
       },
       {{10, 10}, {false, false}, {whole, whole}}},
      {"the last picture is kept however short",
       [] {
         return Feed{frames_at({{pattern(), milliseconds(0)}, {with_square(pattern(), {0, 0, 5, 5}, 0), milliseconds(995)}}),
                     milliseconds(1000)};
       },
       {{100, 2}, {}, {whole, square}}},
      {"a still picture outlasting the longest delay",
       [] {
         return Feed{frames_at({{pattern(), milliseconds(0)}, {with_square(pattern(), {0, 0, 5, 5}, 0), milliseconds(700000)}}),
                     milliseconds(701000)};
       },
       {{longest_delay, 4466, 100}, {}, {whole, {0, 0, 1, 1}, square}}},
      {"delays carry their rounding forward", every_30_ms, {{4, 2, 4, 2, 4, 2, 4, 2, 4, 2, 4}, {}, {}}},
      {"palette bursts at 70 Hz", palette_bursts, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = scratch_path("recording.gif");
    Feed feed = c.feed();
    record(path, feed);
    expect_recording(decode_gif(path), feed, c.expected);
  }
}

TEST(GifRecorder, TheSameFramesGiveTheSameBytes) {
  std::string first = scratch_path("first.gif");
  std::string second = scratch_path("second.gif");
  record(first, palette_bursts());
  record(second, palette_bursts());
  EXPECT_GT(file_contents(first).size(), 1000u);
  EXPECT_EQ(file_contents(first), file_contents(second));
}

TEST(GifRecorder, APipeIsWrittenAsItGoes) {
  std::string path = scratch_path("recording.gif");
  std::string pipe = scratch_path("pipe");
  record(path, moving_square());
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0) << std::strerror(errno);
  std::string read;
  std::thread reader([&] { read = file_contents(pipe); });
  record(pipe, moving_square());
  reader.join();
  EXPECT_EQ(read, file_contents(path));
  EXPECT_TRUE(std::filesystem::is_fifo(pipe));
}

TEST(GifRecorder, FailuresGiveTheReasonAndLeaveNoFile) {
  Feed feed = moving_square();
  expect_failures_give_the_reason_and_leave_no_file([&](const std::string& path) { record(path, feed); });
}

TEST(GifRecorder, AFailureOnTheWayKeepsTheOldFileAndEveryLaterCallFails) {
  std::string path = scratch_path("recording.gif");
  std::ofstream(path) << "the old recording";
  Feed feed = palette_bursts();
  std::string message;
  {
    FileSizeLimit limit(20000);
    std::unique_ptr<picture::GifRecorder> recorder = picture::start_gif_recording(path, feed.frames.front().frame);
    try {
      for (size_t number = 1; number < feed.frames.size(); ++number) recorder->add(feed.frames[number].frame, feed.frames[number].time);
      recorder->finish(feed.end);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
      message = error.what();
    }
    EXPECT_EQ(message, std::strerror(EFBIG));
    try {
      recorder->finish(feed.end + milliseconds(100));
      ADD_FAILURE() << "no error after the failure";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(error.what(), message);
    }
  }
  EXPECT_EQ(file_contents(path), "the old recording");
  EXPECT_EQ(names_in(std::filesystem::path(path).parent_path().string()), std::vector<std::string>{"recording.gif"});
}

TEST(GifRecorder, AnUnfinishedRecordingLeavesThePathAsItWas) {
  std::string path = scratch_path("recording.gif");
  std::ofstream(path) << "the old recording";
  std::string fresh = scratch_path("fresh.gif");
  {
    Feed feed = palette_bursts();
    std::unique_ptr<picture::GifRecorder> old_path = picture::start_gif_recording(path, feed.frames.front().frame);
    std::unique_ptr<picture::GifRecorder> new_path = picture::start_gif_recording(fresh, feed.frames.front().frame);
    for (size_t number = 1; number < feed.frames.size(); ++number) {
      old_path->add(feed.frames[number].frame, feed.frames[number].time);
      new_path->add(feed.frames[number].frame, feed.frames[number].time);
    }
  }
  EXPECT_EQ(file_contents(path), "the old recording");
  EXPECT_EQ(names_in(std::filesystem::path(path).parent_path().string()), std::vector<std::string>{"recording.gif"});
}

TEST(GifRecorder, ATimeGoingBackAndCallsAfterTheEndAreRefused) {
  std::string path = scratch_path("recording.gif");
  {
    std::unique_ptr<picture::GifRecorder> recorder = picture::start_gif_recording(path, pattern());
    recorder->add(spot_frame(), milliseconds(100));
    EXPECT_THROW(recorder->add(pattern(), milliseconds(99)), std::runtime_error);
  }
  EXPECT_FALSE(std::filesystem::exists(path));

  std::unique_ptr<picture::GifRecorder> recorder = picture::start_gif_recording(path, pattern());
  recorder->add(spot_frame(), milliseconds(100));
  recorder->finish(milliseconds(200));
  Feed feed{frames_at({{pattern(), milliseconds(0)}, {spot_frame(), milliseconds(100)}}), milliseconds(200)};
  expect_recording(decode_gif(path), feed, {{10, 10}, {false, false}, {}});
  std::string written = file_contents(path);
  EXPECT_THROW(recorder->add(pattern(), milliseconds(300)), std::runtime_error);
  EXPECT_THROW(recorder->finish(milliseconds(400)), std::runtime_error);
  EXPECT_EQ(file_contents(path), written);
}

}  // namespace
