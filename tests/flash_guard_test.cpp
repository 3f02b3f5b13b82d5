// The flash guard offered frames as a display offers them, one at each refresh:
// synthetic sequences with a known flash rate, and picshow's own frames at full
// speed, taken from its dumps. What the screen then shows is followed pixel by
// pixel and its flashes are counted here afresh, over every 10-degree field.

#include "display/flash_guard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "support/program_run.h"

namespace {

using display::FlashGuard;
using picture::Frame;
using Clock = FlashGuard::Clock;

constexpr int pixel_count = 64000;
// Mode 13h's refresh, at which the displays offer frames.
const Clock::duration refresh =
    std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1 / 70.086));
constexpr int refreshes_a_second = 70;

Clock::time_point refresh_time(int refresh_number) { return Clock::time_point{} + refresh_number * refresh; }

constexpr machine::Rgb black{0, 0, 0};
constexpr machine::Rgb white{63, 63, 63};
constexpr machine::Rgb full_red{63, 0, 0};

machine::Rgb grey(uint8_t level) { return {level, level, level}; }

// Relative luminance of a DAC colour as the screen shows it, from WCAG's sRGB formulas.
double linear(uint8_t level) {
  double encoded = ((level << 2) | (level >> 4)) / 255.0;
  return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}
double luminance(machine::Rgb colour) {
  return 0.2126 * linear(colour.red) + 0.7152 * linear(colour.green) + 0.0722 * linear(colour.blue);
}
double red_share(machine::Rgb colour) {
  double sum = linear(colour.red) + linear(colour.green) + linear(colour.blue);
  return sum == 0 ? 0 : linear(colour.red) / sum;
}

using FramePointer = std::shared_ptr<const Frame>;

// The first area pixels in one colour and the rest in another.
FramePointer two_colours(int area, machine::Rgb first, machine::Rgb rest) {
  auto frame = std::make_shared<Frame>();
  frame->mode = machine::graphics_mode;
  std::fill(frame->pixels.begin(), frame->pixels.begin() + area, 1);
  frame->palette[0] = rest;
  frame->palette[1] = first;
  return frame;
}
FramePointer whole(machine::Rgb colour) { return two_colours(0, black, colour); }

// A square of so many pixels each way with its top left at column, row, in
// one colour (palette register 1), on another.
FramePointer square(int column, int row, int side, machine::Rgb colour, machine::Rgb rest = black) {
  auto frame = std::make_shared<Frame>();
  frame->mode = machine::graphics_mode;
  for (int line = row; line < row + side; ++line) std::fill_n(&frame->pixels[line * 320 + column], side, 1);
  frame->palette[0] = rest;
  frame->palette[1] = colour;
  return frame;
}

// The text screen shows black, whatever its bytes and the DAC hold.
FramePointer text_screen() {
  auto frame = std::make_shared<Frame>();
  frame->mode = machine::text_mode;
  frame->pixels.fill(7);
  frame->palette.fill(white);
  return frame;
}

// Bands of 4 columns, the b-th of every 16 white while (refresh + b) mod 16 is
// under 8: each band flashes at 4.4 Hz, but no refresh changes more than two
// of every sixteen, well under a quarter of any 10-degree field.
FramePointer bands_at(int refresh_number) {
  auto frame = std::make_shared<Frame>();
  frame->mode = machine::graphics_mode;
  for (int offset = 0; offset < pixel_count; ++offset) frame->pixels[offset] = static_cast<uint8_t>(offset % 320 / 4 % 16);
  for (int band = 0; band < 16; ++band) frame->palette[band] = (refresh_number + band) % 16 < 8 ? white : black;
  return frame;
}

// The guard counts transitions over a little more than a second, so that the
// screen keeps to the limit in any second though frames reach it late.
constexpr Clock::duration counted = FlashGuard::counted_over;
// The transitions the guard lets through in so many seconds of a strobe, at least.
size_t allowed_in(int seconds) {
  return static_cast<size_t>(6 * (seconds / std::chrono::duration<double>(counted).count() - 1));
}

// The most of these times that fall within any one span (a half-open one).
int most_in_one(const std::vector<Clock::time_point>& times, Clock::duration span) {
  int most = 0;
  for (size_t last = 0; last < times.size(); ++last) {
    int within = 0;
    for (size_t earlier = 0; earlier <= last; ++earlier) {
      within += times[last] - times[earlier] < span;
    }
    most = std::max(most, within);
  }
  return most;
}

// How many of these times fall within the time counted up to and including end.
int counted_up_to(const std::vector<Clock::time_point>& times, Clock::time_point end) {
  return static_cast<int>(std::count_if(times.begin(), times.end(), [end](Clock::time_point time) {
    return time <= end && end - time < counted;
  }));
}

// The window's size at its start on a 1600 × 1200 screen. A screen pixel is
// 1/4 × 1/4.8 of an emulated one, so a quarter of WCAG's 10-degree field (341 ×
// 256 screen pixels) is so many emulated pixels, and a field so many each way.
constexpr int shown_width = 1280;
constexpr int shown_height = 960;
constexpr double field_quarter = 341 * 256 / 4 / (4 * 4.8);
constexpr int field_width = 85;
constexpr int field_height = 53;

// For each field within the picture, named by its top left pixel, the marks
// (one for each pixel) within it; 0 for the pixels no field starts at.
std::vector<int> field_sums(const std::vector<int>& marks) {
  std::vector<int> sums(321 * 201);
  for (int row = 0; row < 200; ++row) {
    for (int column = 0; column < 320; ++column) {
      sums[(row + 1) * 321 + column + 1] = marks[row * 320 + column] + sums[row * 321 + column + 1] +
                                           sums[(row + 1) * 321 + column] - sums[row * 321 + column];
    }
  }
  std::vector<int> fields(pixel_count);
  for (int top = 0, bottom = field_height; bottom <= 200; ++top, ++bottom) {
    for (int left = 0, right = field_width; right <= 320; ++left, ++right) {
      fields[top * 320 + left] = sums[bottom * 321 + right] - sums[top * 321 + right] - sums[bottom * 321 + left] +
                                 sums[top * 321 + left];
    }
  }
  return fields;
}

// Times, one list of them for each of many things, with how many of each fall
// within the time counted up to the latest.
class RecentTimes {
 public:
  explicit RecentTimes(int things) : times_(things), first_recent_(things) {}
  void add(int thing, Clock::time_point time) { times_[thing].push_back(time); }
  int counted_up_to(int thing, Clock::time_point end) {
    const std::vector<Clock::time_point>& times = times_[thing];
    size_t& first = first_recent_[thing];
    while (first < times.size() && end - times[first] >= counted) ++first;
    return static_cast<int>(times.size() - first);
  }
  const std::vector<Clock::time_point>& times(int thing) const { return times_[thing]; }

 private:
  std::vector<std::vector<Clock::time_point>> times_;
  std::vector<size_t> first_recent_;
};

// What a display's screen shows of the frames offered at each refresh: a frame
// is offered when it changed or the guard held something back, and of a frame
// admitted all shows but the pixels the guard holds back. Each pixel's
// luminance on the screen is followed and its transitions counted as WCAG
// counts them: swings of at least 0.1 between a peak and a valley, the darker
// side below 0.8.
class Screen {
 public:
  explicit Screen(FlashGuard& guard) : guard_(guard) { picture::to_rgb(*shown_, picture_); }

  void offer(const FramePointer& frame, int refresh_number) {
    Clock::time_point now = refresh_time(refresh_number);
    if (*frame != *shown_ || guard_.holding()) {
      if (guard_.admit(*frame, now)) {
        picture::RgbPicture next;
        picture::to_rgb(*frame, next);
        guard_.keep_held(picture_, next);
        if (next != picture_) changes.push_back(now);
        picture_ = std::move(next);
        shown_ = frame;
      } else {
        ++whole_holds;
      }
      if (guard_.first_hold()) first_hold_calls.push_back(refresh_number);
    }
    follow(now);
  }

  // The frame admitted last.
  const Frame& shown() const { return *shown_; }
  uint32_t colour(int column, int row) const {
    return picture_.size() == size_t(pixel_count) ? picture_[row * 320 + column] : 0;
  }
  // The transitions the pixel at column, row made on the screen.
  const std::vector<Clock::time_point>& transitions_at(int column, int row) const {
    return transitions_.times(row * 320 + column);
  }
  // The most pixels within one field that had made more than six transitions
  // in the time counted up to a refresh.
  int most_flashing_in_a_field() const { return most_flashing_; }
  // The most refreshes within the time counted at which the pixels making a
  // transition covered a quarter of one field.
  int most_wide_in_a_field() const { return most_wide_; }

  int whole_holds = 0;
  // The refreshes after which first_hold() answered true.
  std::vector<int> first_hold_calls;
  // The times at which what the screen showed changed.
  std::vector<Clock::time_point> changes;

 private:
  double luminance_at(int pixel) {
    uint32_t colour = picture_.size() == size_t(pixel_count) ? picture_[pixel] : 0;
    auto known = luminance_of_.find(colour);
    if (known != luminance_of_.end()) return known->second;
    machine::Rgb levels{static_cast<uint8_t>(colour >> 18), static_cast<uint8_t>(colour >> 10 & 0x3F),
                        static_cast<uint8_t>(colour >> 2 & 0x3F)};
    return luminance_of_[colour] = luminance(levels);
  }

  void follow(Clock::time_point now) {
    std::vector<int> flashing(pixel_count), turned(pixel_count);
    for (int pixel = 0; pixel < pixel_count; ++pixel) {
      double level = luminance_at(pixel);
      double swing = level - extreme_[pixel];
      int heading = swing > 0 ? 1 : -1;
      if (heading_[pixel] != 0 && swing * heading_[pixel] >= 0) {
        extreme_[pixel] = level;
      } else if (std::abs(swing) >= 0.1 && std::min(level, extreme_[pixel]) < 0.8 && heading != heading_[pixel]) {
        transitions_.add(pixel, now);
        turned[pixel] = 1;
        heading_[pixel] = heading;
        extreme_[pixel] = level;
      }
      flashing[pixel] = transitions_.counted_up_to(pixel, now) > 6;
    }
    std::vector<int> flashing_sums = field_sums(flashing);
    most_flashing_ = std::max(most_flashing_, *std::max_element(flashing_sums.begin(), flashing_sums.end()));
    std::vector<int> turned_sums = field_sums(turned);
    for (int field = 0; field < pixel_count; ++field) {
      if (turned_sums[field] < field_quarter) continue;
      wide_refreshes_.add(field, now);
      most_wide_ = std::max(most_wide_, wide_refreshes_.counted_up_to(field, now));
    }
  }

  FlashGuard& guard_;
  FramePointer shown_ = std::make_shared<Frame>();
  picture::RgbPicture picture_;
  std::unordered_map<uint32_t, double> luminance_of_;
  std::vector<double> extreme_ = std::vector<double>(pixel_count);  // the screen starts black
  std::vector<int> heading_ = std::vector<int>(pixel_count);
  RecentTimes transitions_{pixel_count};
  RecentTimes wide_refreshes_{pixel_count};
  int most_flashing_ = 0;
  int most_wide_ = 0;
};

// A guard told the window's size, and its screen after frames offered at each refresh.
struct Guarded {
  explicit Guarded(bool enabled, int width = shown_width, int height = shown_height) : guard(enabled) {
    guard.set_shown_size(width, height);
  }
  Screen& offer(int refreshes, const std::function<FramePointer(int)>& frame_at, int first = 0) {
    for (int number = first; number < first + refreshes; ++number) screen.offer(frame_at(number), number);
    return screen;
  }
  FlashGuard guard;
  Screen screen{guard};
};

// The times at which the pixel at column, row changed colour on the screen, offering frames one refresh after another.
struct Probe {
  int column, row;
  std::vector<Clock::time_point> changes;
  uint32_t last = 0;
  void look(const Screen& screen, int refresh_number) {
    uint32_t now = screen.colour(column, row);
    if (now != last) changes.push_back(refresh_time(refresh_number));
    last = now;
  }
};

Probe offer_probed(Guarded& guarded, int refreshes, const std::function<FramePointer(int)>& frame_at, int column,
                   int row) {
  Probe probe{column, row, {}};
  for (int number = 0; number < refreshes; ++number) {
    guarded.screen.offer(frame_at(number), number);
    probe.look(guarded.screen, number);
  }
  return probe;
}

struct FlashingCase {
  const char* name;
  FramePointer first, second;
  // A pixel that flashes.
  int column, row;
};

TEST(FlashGuard, StrobesOverAQuarterOfA10DegreeFieldAreHeldToThreeFlashesASecondAndStillShow) {
  ASSERT_LT(std::abs(luminance(full_red) - luminance(grey(32))), 0.1);
  ASSERT_GT(34 * 34, field_quarter);
  const FlashingCase cases[] = {
      {"black and white over the whole picture", whole(black), whole(white), 160, 100},
      {"white and dark grey over a 96 x 96 square", square(112, 52, 96, white), square(112, 52, 96, grey(16)), 160, 100},
      {"a 34 x 34 square, just over a quarter of a field", square(0, 0, 34, white), square(0, 0, 34, black), 17, 17},
      {"saturated red and a grey as bright over a 40 x 40 square", square(140, 80, 40, full_red),
       square(140, 80, 40, grey(32)), 160, 100},
      {"a white picture and the text screen", whole(white), text_screen(), 160, 100},
  };
  const int seconds = 5;
  for (const FlashingCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto strobe = [&c](int number) { return number % 2 ? c.second : c.first; };
    Guarded guarded(true);
    Probe probe = offer_probed(guarded, seconds * refreshes_a_second, strobe, c.column, c.row);
    // Every change of colour is a transition, of luminance or of red: at most three flashes.
    EXPECT_LE(most_in_one(probe.changes, counted), 6);
    EXPECT_LT(guarded.screen.most_flashing_in_a_field(), field_quarter);
    EXPECT_LE(guarded.screen.most_wide_in_a_field(), 6);
    // Still, about as many as that allows reach the screen.
    EXPECT_GE(probe.changes.size(), allowed_in(seconds));
    // first_hold() answers once.
    EXPECT_EQ(guarded.screen.first_hold_calls.size(), 1u);
    EXPECT_TRUE(guarded.guard.held_once());

    Guarded off(false);
    Probe unguarded = offer_probed(off, seconds * refreshes_a_second, strobe, c.column, c.row);
    EXPECT_GE(unguarded.changes.size(), size_t(seconds * refreshes_a_second - 1));
    EXPECT_FALSE(off.guard.held_once());
  }
}

struct SteadyCase {
  const char* name;
  std::function<FramePointer(int)> frame_at;
  // The picture's size on the screen.
  int width = shown_width, height = shown_height;
};

TEST(FlashGuard, PicturesThatDoNotFlashOverAQuarterOfAFieldAreNeverHeld) {
  ASSERT_LT(luminance(grey(44)) - luminance(grey(40)), 0.1);
  ASSERT_GE(luminance(white) - luminance(grey(58)), 0.1);
  ASSERT_GE(luminance(grey(58)), 0.8);
  const machine::Rgb orange{63, 34, 0};
  ASSERT_LT(red_share(orange), 0.8);
  ASSERT_LT(std::abs(luminance(orange) - luminance(grey(42))), 0.1);
  ASSERT_LT(33 * 33, field_quarter);

  FramePointer still = two_colours(20000, white, grey(10));
  FramePointer dim = whole(grey(40)), less_dim = whole(grey(44));
  FramePointer bright = whole(white), less_bright = whole(grey(58));
  FramePointer orange_screen = whole(orange), grey_screen = whole(grey(42));
  auto strobe = [](FramePointer first, FramePointer second) {
    return [first, second](int number) { return number % 2 ? second : first; };
  };
  const SteadyCase cases[] = {
      {"a still picture", [&](int) { return still; }},
      {"a 12 x 12 square strobing", strobe(square(150, 90, 12, white), square(150, 90, 12, black))},
      {"a 33 x 33 square strobing, just under a quarter of a field",
       strobe(square(0, 0, 33, white), square(0, 0, 33, black))},
      {"the whole picture strobing at 160 x 120, under a quarter of a field", strobe(whole(white), whole(black)), 160,
       120},
      {"a 96 x 96 square strobing at 320 x 240", strobe(square(112, 52, 96, white), square(112, 52, 96, black)), 320,
       240},
      {"a 12 x 12 square strobing full screen at 2880 x 2160",
       strobe(square(150, 90, 12, white), square(150, 90, 12, black)), 2880, 2160},
      {"a fade up and down over 3.6 s", [](int number) {
         int step = number / 2 % 126;
         return whole(grey(static_cast<uint8_t>(step < 63 ? step : 126 - step)));
       }},
      {"steps of a fifth up to white and down again, under three times a second", [](int number) {
         const uint8_t steps[] = {0, 31, 42, 50, 57, 63, 57, 50, 42, 31};
         return whole(grey(steps[number / 4 % 10]));
       }},
      {"a dim strobe, under a tenth of full luminance", strobe(dim, less_dim)},
      {"a bright strobe, both sides above 0.8", strobe(bright, less_bright)},
      {"an orange short of saturated red against a grey as bright", strobe(orange_screen, grey_screen)},
      {"a white square moving across a black picture", [](int number) {
         return square(number * 3 % 280, 80, 40, white);
       }},
  };
  for (const SteadyCase& c : cases) {
    SCOPED_TRACE(c.name);
    Guarded guarded(true, c.width, c.height);
    Screen& screen = guarded.offer(5 * refreshes_a_second, c.frame_at);
    Guarded off(false, c.width, c.height);
    EXPECT_EQ(screen.changes, off.offer(5 * refreshes_a_second, c.frame_at).changes);
    EXPECT_EQ(screen.whole_holds, 0);
    EXPECT_FALSE(guarded.guard.held_once());
    EXPECT_TRUE(screen.first_hold_calls.empty());
  }
}

struct SizeCase {
  int width, height;
  int side;
  bool held;
};

TEST(FlashGuard, TheFieldIsMeasuredOnTheScreenAtThePicturesShownSize) {
  // Held when side² emulated pixels, (width / 320) × (height / 200) screen
  // pixels each, cover more than 341 × 256 / 4 = 21824.
  const SizeCase cases[] = {
      {320, 240, 96, false}, {640, 480, 96, true},    {1280, 960, 96, true},  {1280, 960, 12, false},
      {2880, 2160, 12, false}, {2880, 2160, 16, true}, {1024, 768, 40, false}, {1024, 768, 44, true},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.side) + " square at " + std::to_string(c.width) + " x " + std::to_string(c.height));
    FramePointer lit = square(100, 50, c.side, white), dark = square(100, 50, c.side, black);
    Guarded guarded(true, c.width, c.height);
    guarded.offer(2 * refreshes_a_second, [&](int number) { return number % 2 ? dark : lit; });
    EXPECT_EQ(guarded.guard.held_once(), c.held);
  }
}

TEST(FlashGuard, OnlyWhatFlashesIsHeldTheRestOfThePictureStaysLive) {
  // A 96 x 96 square (register 1) and a 12 x 12 one (register 2) strobing ten
  // times a second, and an 8 x 8 marker (register 3) moving along the bottom.
  auto frame_at = [](int number) {
    auto frame = std::make_shared<Frame>();
    frame->mode = machine::graphics_mode;
    for (int row = 20; row < 116; ++row) std::fill_n(&frame->pixels[row * 320 + 20], 96, 1);
    for (int row = 60; row < 72; ++row) std::fill_n(&frame->pixels[row * 320 + 250], 12, 2);
    int marker = number * 2 % 312;
    for (int row = 180; row < 188; ++row) std::fill_n(&frame->pixels[row * 320 + marker], 8, 3);
    bool lit = number / 4 % 2 == 0;
    frame->palette[1] = frame->palette[2] = lit ? white : black;
    frame->palette[3] = white;
    return FramePointer(frame);
  };
  Guarded guarded(true);
  Probe large{68, 68, {}}, small{256, 66, {}};
  const int refreshes = 5 * refreshes_a_second;
  for (int number = 0; number < refreshes; ++number) {
    guarded.screen.offer(frame_at(number), number);
    large.look(guarded.screen, number);
    small.look(guarded.screen, number);
    int marker = number * 2 % 312;
    EXPECT_EQ(guarded.screen.colour(marker + 4, 184), 0xFFFFFFu) << number;
    EXPECT_EQ(guarded.screen.colour(marker > 8 ? marker - 4 : marker + 12, 184), 0u) << number;
  }
  EXPECT_TRUE(guarded.guard.held_once());
  EXPECT_EQ(guarded.screen.whole_holds, 0);
  EXPECT_LE(most_in_one(large.changes, counted), 6);
  EXPECT_GE(large.changes.size(), allowed_in(5));
  EXPECT_LT(guarded.screen.most_flashing_in_a_field(), field_quarter);
  // Every change of the small square reaches the screen when it happens.
  std::vector<Clock::time_point> offered;
  for (int number = 0; number < refreshes; number += 4) offered.push_back(refresh_time(number));
  EXPECT_EQ(small.changes, offered);
}

// As a display switches its guard off and on again, from the frame it shows.
TEST(FlashGuard, RestartedItGuardsAsANewGuardWouldAndTellsOfItsFirstHoldOnlyOnce) {
  FramePointer light = whole(white), dark = whole(black);
  auto strobe = [&](int number) { return number % 2 ? light : dark; };
  Guarded guarded(true);
  Screen& before = guarded.offer(2 * refreshes_a_second, strobe);
  ASSERT_EQ(before.first_hold_calls.size(), 1u);
  FlashGuard& guard = guarded.guard;
  ASSERT_TRUE(guard.holding());

  int number = 2 * refreshes_a_second;
  guard.restart(false, *strobe(number), refresh_time(number));
  // What was held back is offered again.
  EXPECT_TRUE(guard.holding());
  for (int end = number + 10; ++number < end;) {
    EXPECT_TRUE(guard.admit(*strobe(number), refresh_time(number))) << number;
    EXPECT_FALSE(guard.holding()) << number;
  }

  guard.restart(true, *strobe(number), refresh_time(number));
  FlashGuard fresh(true);
  fresh.set_shown_size(shown_width, shown_height);
  EXPECT_TRUE(fresh.admit(*strobe(number), refresh_time(number)));
  int holds = 0;
  for (int end = number + 2 * refreshes_a_second; ++number < end;) {
    bool admitted = guard.admit(*strobe(number), refresh_time(number));
    EXPECT_EQ(admitted, fresh.admit(*strobe(number), refresh_time(number))) << number;
    EXPECT_EQ(guard.holding(), fresh.holding()) << number;
    EXPECT_FALSE(guard.first_hold()) << number;
    holds += guard.holding();
  }
  EXPECT_GT(holds, 0);
  EXPECT_TRUE(guard.held_once());
}

TEST(FlashGuard, FlashingOutOfStepOverAQuarterOfAFieldIsHeldThoughNoRefreshChangesAQuarter) {
  Guarded off(false);
  Screen& unguarded = off.offer(5 * refreshes_a_second, bands_at);
  ASSERT_GE(unguarded.most_flashing_in_a_field(), field_quarter);
  // Only the first refresh, which lights half the bands at once, changes a quarter of a field.
  ASSERT_EQ(unguarded.most_wide_in_a_field(), 1);

  Guarded guarded(true);
  Screen& screen = guarded.offer(5 * refreshes_a_second, bands_at);
  EXPECT_TRUE(guarded.guard.held_once());
  EXPECT_LT(screen.most_flashing_in_a_field(), field_quarter);
  EXPECT_GE(screen.transitions_at(2, 100).size(), allowed_in(5));
}

TEST(FlashGuard, FlashesOfDifferentPartsOfAFieldCountTogether) {
  // Two bands of 60 rows take turns, each flashing three times in a row, once
  // a second: each on its own keeps to three flashes a second, but a field
  // across both sees six.
  const int half_second = 36;
  auto frame_at = [&](int number) {
    int offset = number % half_second;
    bool lit = std::min(offset + 1, 6) % 2 == 1;
    bool first_part = number / half_second % 2 == 0;
    auto frame = std::make_shared<Frame>();
    frame->mode = machine::graphics_mode;
    std::fill_n(frame->pixels.begin(), 60 * 320, 1);
    std::fill_n(frame->pixels.begin() + 60 * 320, 60 * 320, 2);
    frame->palette[first_part ? 1 : 2] = lit ? white : black;
    return FramePointer(frame);
  };
  Guarded off(false);
  Screen& unguarded = off.offer(5 * refreshes_a_second, frame_at);
  ASSERT_GE(unguarded.most_wide_in_a_field(), 12);

  Guarded guarded(true);
  Screen& screen = guarded.offer(5 * refreshes_a_second, frame_at);
  EXPECT_TRUE(guarded.guard.held_once());
  // Fields across both reach the limit and keep to it.
  EXPECT_EQ(screen.most_wide_in_a_field(), 6);
  EXPECT_LT(screen.most_flashing_in_a_field(), field_quarter);
  // Away from each other the two bands flash at least as often as one field allows.
  EXPECT_GE(screen.transitions_at(160, 5).size() + screen.transitions_at(160, 115).size(), allowed_in(5));
}

struct EndCase {
  const char* name;
  // The frame the program settles on, from the frame shown and the other one of the strobe.
  std::function<FramePointer(const FramePointer& shown, const FramePointer& other)> settle;
  bool flashes;
};

TEST(FlashGuard, WhenABurstEndsTheNewestFrameIsShownAsSoonAsTheLimitAllows) {
  FramePointer dark = whole(black), light = whole(white);
  const EndCase cases[] = {
      {"the frame shown", [](const FramePointer& shown, const FramePointer&) { return shown; }, false},
      {"the other frame of the strobe", [](const FramePointer&, const FramePointer& other) { return other; }, true},
      {"a mid grey", [](const FramePointer&, const FramePointer&) { return whole(grey(40)); }, true},
      {"the frame shown with a small square changed", [](const FramePointer& shown, const FramePointer&) {
         return square(100, 100, 12, shown->palette[0] == black ? white : black, shown->palette[0]);
       }, false},
      {"the frame shown a little brighter or darker", [](const FramePointer& shown, const FramePointer&) {
         return whole(shown->palette[0] == black ? grey(8) : grey(62));
       }, false},
  };
  const int burst_end = 2 * refreshes_a_second + 3;
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    Guarded guarded(true);
    Screen& burst = guarded.offer(burst_end, [&](int number) { return number % 2 ? light : dark; });
    ASSERT_TRUE(guarded.guard.held_once());
    // The whole picture flashes alike, so the screen shows one frame of the strobe.
    FramePointer shown = burst.colour(0, 0) == 0 ? dark : light;
    FramePointer other = shown == dark ? light : dark;
    FramePointer last = c.settle(shown, other);
    picture::RgbPicture last_picture;
    picture::to_rgb(*last, last_picture);

    // The first refresh after the burst at which one more transition keeps to six in the time counted.
    std::vector<Clock::time_point> shown_changes = burst.changes;
    int allowed = burst_end;
    while (c.flashes && counted_up_to(shown_changes, refresh_time(allowed)) + 1 > 6) ++allowed;
    int shown_at = -1;
    for (int number = burst_end; number < burst_end + 2 * refreshes_a_second && shown_at < 0; ++number) {
      burst.offer(last, number);
      bool all_shown = true;
      for (int pixel = 0; pixel < pixel_count && all_shown; ++pixel) {
        all_shown = burst.colour(pixel % 320, pixel / 320) == last_picture[pixel];
      }
      if (all_shown) shown_at = number;
    }
    EXPECT_EQ(shown_at, allowed);
    EXPECT_LE(refresh_time(shown_at) - refresh_time(burst_end), counted);
  }
}

// The frame a dump holds, as a display would capture it.
FramePointer dumped_frame(const std::string& path) {
  Dump dump = read_dump(path);
  auto frame = std::make_shared<Frame>();
  frame->mode = dump.mode;
  std::copy_n(dump.window.begin(), pixel_count, frame->pixels.begin());
  frame->palette = dump.dac;
  return frame;
}

TEST(FlashGuard, HoldsPicshowsBurstsAtFullSpeedToThreeFlashesASecondInAnyFieldAndFollowsItsPicture) {
  // A dump every seventh frame, so that a burst comes between any two, as one
  // does between any two refreshes at full speed; the right arrow halfway.
  const int frames = 3 * refreshes_a_second;
  std::vector<std::string> paths;
  std::string keys = "a";
  for (int index = 0; index < frames; ++index) {
    paths.push_back(scratch_path("frame" + std::to_string(index) + ".dump"));
    keys += " dump:" + paths.back() + (index == frames / 2 ? " right" : "") + " idle:14";
  }
  keys += " esc idle:1 x";
  ProgramRun run = run_program("picshow", keys, {{"VGA_TIME", "1234567"}});
  ASSERT_EQ(run.status, 0) << run.error_output;
  std::vector<FramePointer> dumped;
  for (const std::string& path : paths) dumped.push_back(dumped_frame(path));
  auto frame_at = [&](int number) { return dumped[number]; };

  Guarded off(false);
  ASSERT_GE(off.offer(frames, frame_at).most_flashing_in_a_field(), field_quarter);

  Guarded guarded(true);
  Screen& screen = guarded.screen;
  const FramePointer& final_frame = dumped.back();
  int moved = 0;
  while (dumped[moved]->pixels != final_frame->pixels) ++moved;
  ASSERT_GT(moved, frames / 2);
  int shown_moved = -1;
  for (int number = 0; number < frames; ++number) {
    screen.offer(dumped[number], number);
    if (shown_moved < 0 && screen.shown().pixels == final_frame->pixels) shown_moved = number;
  }
  EXPECT_TRUE(guarded.guard.held_once());
  EXPECT_LT(screen.most_flashing_in_a_field(), field_quarter);
  EXPECT_LE(screen.most_wide_in_a_field(), 6);
  // The background, three quarters of the picture, still flashes as often as allowed.
  EXPECT_GE(screen.transitions_at(300, 190).size(), size_t(6 * 2));
  // The screen keeps changing, and shows the moved picture within a second of its move.
  for (size_t index = 1; index < screen.changes.size(); ++index) {
    EXPECT_LE(screen.changes[index] - screen.changes[index - 1], std::chrono::seconds(1));
  }
  ASSERT_GE(shown_moved, 0);
  EXPECT_LE(shown_moved - moved, refreshes_a_second);
}

}  // namespace
