// The effects show driven through its executable: key scripts step it from one
// effect to the next, dumps taken at its key polls show the screen and palette.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "support/program_run.h"

namespace {

constexpr int window_size = 65536;
constexpr int visible_size = 64000;
// The last offset a whole-screen walk of 201 rows plots.
constexpr int last_walk_offset = 64320;

using Window = std::array<uint8_t, window_size>;
using Palette = std::array<machine::Rgb, 256>;

// The C library generator the program draws from, in its start-up state.
class Generator {
 public:
  int next() {
    state_ = state_ * 22695477u + 1;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }

 private:
  uint32_t state_ = 1;
};

// What the random effects do to the screen and palette, step by step.
struct RandomEffectsModel {
  Generator generator;
  Window window{};
  Palette dac{};

  void palette_step() {
    int green = generator.next() % 255;
    int blue = generator.next() % 255;
    int red = generator.next() % 255;
    int index = generator.next() % 255;
    dac[index] = {static_cast<uint8_t>(red % 64), static_cast<uint8_t>(green % 64), static_cast<uint8_t>(blue % 64)};
  }

  void pixel_step() {
    int colour = generator.next() % 255;
    int column = generator.next() % 320;
    int row = generator.next() % 200;
    window[row * 320 + column] = static_cast<uint8_t>(colour);
  }

  void wipe() { std::fill(window.begin(), window.begin() + visible_size + 1, 0); }
};

// The screen after a horizontal-stripe pass, which covers every offset it reaches.
uint8_t horizontal_stripe_colour(int offset) {
  int row = offset / 320;
  int column = offset % 320;
  if (row == 0) return 1;
  // Column 0 of each row is repainted by the previous row's column 320.
  if (column == 0) return static_cast<uint8_t>(row);
  return static_cast<uint8_t>(row + 1);
}

// The screen after a vertical-stripe pass over a cleared screen; row 0 of
// columns 1-319 is never plotted.
uint8_t vertical_stripe_colour(int offset) {
  int row = offset / 320;
  int column = offset % 320;
  // Column 320 runs onto column 0 of the next row, from row 2 on.
  if (column == 0) return row <= 1 ? 1 : 65;
  if (row == 0) return 0;
  return static_cast<uint8_t>(column + 1);
}

// The window as a walk of 201 rows leaves it, with nothing beyond the walk written.
Window walked_window(uint8_t (*colour_at)(int offset)) {
  Window window{};
  for (int offset = 0; offset <= last_walk_offset; ++offset) window[offset] = colour_at(offset);
  return window;
}

// The first place where a window or palette differs, or -1, so a failure names it.
template <typename Entries>
int first_difference(const Entries& actual, const Entries& expected) {
  auto mismatch = std::mismatch(actual.begin(), actual.end(), expected.begin());
  return mismatch.first == actual.end() ? -1 : static_cast<int>(mismatch.first - actual.begin());
}

// A stage's script: a dump at each of the given polls (counted from 1, rising),
// and Esc read at the last of them.
std::string dumps_then_esc(const std::vector<std::pair<int, std::string>>& dumps) {
  std::string keys;
  int answered = 0;
  for (const auto& [poll, path] : dumps) {
    if (poll - 1 > answered) keys += "idle:" + std::to_string(poll - 1 - answered) + " ";
    keys += "dump:" + path + " ";
    answered = poll - 1;
  }
  return keys + "esc";
}

void expect_clean_end(const ProgramRun& run) {
  EXPECT_EQ(run.status, 0) << run.error_output;
  ASSERT_GE(run.trace.size(), 3u);
  EXPECT_EQ(run.trace.front(), "mode 13");
  EXPECT_EQ(run.trace[run.trace.size() - 3], "getch 27");
  EXPECT_EQ(run.trace[run.trace.size() - 2], "mode 3");
  EXPECT_EQ(run.trace.back(), "exit 0");
}

TEST(EffectsColourCycle, FillsRunThroughColoursZeroTo254AndStartAgain) {
  // A fill is followed by one poll, so poll k shows fill k.
  struct Case {
    int poll;
    uint8_t colour;
  };
  const std::vector<Case> cases = {{1, 0}, {2, 1}, {255, 254}, {256, 0}};
  std::vector<std::pair<int, std::string>> dumps;
  for (const Case& fill : cases) dumps.emplace_back(fill.poll, scratch_path("fill" + std::to_string(fill.poll)));
  ProgramRun run = run_program("effects", dumps_then_esc(dumps) + " esc esc esc esc esc esc");
  expect_clean_end(run);

  std::vector<std::string> polls = lines_starting(run.trace, "kbhit ");
  ASSERT_GE(polls.size(), 256u);
  EXPECT_EQ(std::count(polls.begin(), polls.begin() + 255, "kbhit 0"), 255);
  EXPECT_EQ(polls[255], "kbhit 1");

  for (size_t index = 0; index < cases.size(); ++index) {
    SCOPED_TRACE("poll " + std::to_string(cases[index].poll));
    Dump dump = read_dump(dumps[index].second);
    EXPECT_EQ(dump.mode, 0x13);
    Window expected{};
    std::fill(expected.begin(), expected.begin() + last_walk_offset + 1, cases[index].colour);
    EXPECT_EQ(first_difference(dump.window, expected), -1);
  }
}

TEST(EffectsStripes, PassesPaintTheirStripesAcrossTheWindow) {
  const std::string alternating = scratch_path("alternating");
  const std::string vertical = scratch_path("vertical");
  const std::string horizontal = scratch_path("horizontal");
  // Stage 2 polls after its horizontal pass; stages 3 and 4 after one palette step.
  ProgramRun run = run_program("effects", "esc dump:" + alternating + " esc dump:" + vertical + " esc dump:" +
                                              horizontal + " esc esc esc esc");
  expect_clean_end(run);

  struct Case {
    const char* stage;
    std::string path;
    Window expected;
  };
  const std::vector<Case> cases = {
      {"alternating stripes", alternating, walked_window(horizontal_stripe_colour)},
      {"vertical stripes on the cleared screen", vertical, walked_window(vertical_stripe_colour)},
      {"horizontal stripes over the vertical ones", horizontal, walked_window(horizontal_stripe_colour)},
  };
  for (const Case& stage : cases) {
    SCOPED_TRACE(stage.stage);
    Dump dump = read_dump(stage.path);
    int difference = first_difference(dump.window, stage.expected);
    EXPECT_EQ(difference, -1) << "row " << difference / 320 << ", column " << difference % 320 << " holds "
                              << int{dump.window[std::max(difference, 0)]};
  }
}

TEST(EffectsPalettePlay, RegistersFollowTheGeneratorAndSpare255) {
  const std::string start = scratch_path("start");
  const std::string first_step = scratch_path("first_step");
  const std::string vertical_end = scratch_path("vertical_end");
  const std::string horizontal_end = scratch_path("horizontal_end");
  // Stage 3 polls once per palette step: a dump at its first poll, then an
  // arrow's two codes and a letter that must not end it, then a dump at poll 803.
  // Stage 4 ends at its poll 401.
  ProgramRun run = run_program("effects", "dump:" + start + " esc esc dump:" + first_step +
                                              " idle:499 up x idle:300 dump:" + vertical_end +
                                              " esc idle:400 dump:" + horizontal_end + " esc esc esc esc");
  expect_clean_end(run);

  Palette default_palette = read_dump(start).dac;
  Palette after_first_step = read_dump(first_step).dac;
  // The generator's first four numbers, 346, 130, 10982 and 1090, are green 91,
  // blue 130, red 17 and register 70; the DAC keeps 6 bits of each level.
  EXPECT_EQ(after_first_step[70], (machine::Rgb{17, 27, 2}));
  Palette expected_after_first_step = default_palette;
  expected_after_first_step[70] = after_first_step[70];
  EXPECT_EQ(first_difference(after_first_step, expected_after_first_step), -1);

  RandomEffectsModel model;
  model.dac = default_palette;
  struct Case {
    const char* stage;
    std::string path;
    int steps;
  };
  const std::vector<Case> cases = {{"vertical stripes", vertical_end, 803}, {"horizontal stripes", horizontal_end, 401}};
  for (const Case& stage : cases) {
    SCOPED_TRACE(stage.stage);
    for (int step = 0; step < stage.steps; ++step) model.palette_step();
    Palette dac = read_dump(stage.path).dac;
    EXPECT_EQ(first_difference(dac, model.dac), -1);
    EXPECT_EQ(dac[255], default_palette[255]);
  }
  int rewritten = 0;
  for (int index = 0; index < 256; ++index) rewritten += model.dac[index] == default_palette[index] ? 0 : 1;
  EXPECT_GT(rewritten, 200) << "the palette play should have rewritten most registers";
}

TEST(EffectsRandomPixels, PixelsLandOnTheScreenInColoursBelow255) {
  const std::string start = scratch_path("start");
  const std::string with_palette = scratch_path("with_palette");
  const std::string without_palette = scratch_path("without_palette");
  // Stages 5 and 6 poll after iterations 11, 21, ...: poll 301 follows iteration 3011.
  ProgramRun run = run_program("effects", "dump:" + start + " esc esc esc esc idle:300 dump:" + with_palette +
                                              " esc idle:300 dump:" + without_palette + " esc esc");
  expect_clean_end(run);

  RandomEffectsModel model;
  model.dac = read_dump(start).dac;
  model.window = walked_window(horizontal_stripe_colour);
  // One palette step each in stages 3 and 4.
  model.palette_step();
  model.palette_step();

  Window before_wipe = model.window;
  model.wipe();
  for (int iteration = 0; iteration < 3011; ++iteration) {
    model.pixel_step();
    model.palette_step();
  }
  Dump after_palette_stage = read_dump(with_palette);
  EXPECT_EQ(first_difference(after_palette_stage.window, model.window), -1);
  EXPECT_EQ(first_difference(after_palette_stage.dac, model.dac), -1);

  model.wipe();
  for (int iteration = 0; iteration < 3011; ++iteration) model.pixel_step();
  Dump after_pixel_stage = read_dump(without_palette);
  EXPECT_EQ(first_difference(after_pixel_stage.window, model.window), -1);
  EXPECT_EQ(first_difference(after_pixel_stage.dac, after_palette_stage.dac), -1);

  for (const Dump* dump : {&after_palette_stage, &after_pixel_stage}) {
    const Window& window = dump->window;
    EXPECT_EQ(std::count(window.begin(), window.begin() + visible_size, 255), 0);
    EXPECT_GT(std::count_if(window.begin(), window.begin() + visible_size, [](uint8_t colour) { return colour != 0; }),
              2500);
    // Beyond the screen only the wipe's one extra byte changes.
    EXPECT_EQ(window[visible_size], 0);
    EXPECT_TRUE(std::equal(window.begin() + visible_size + 1, window.end(), before_wipe.begin() + visible_size + 1));
  }
}

TEST(EffectsKeys, TwoEscTypedTogetherEndTwoStages) {
  const std::string start = scratch_path("start");
  const std::string palette_stage = scratch_path("palette_stage");
  const std::string pixel_stage = scratch_path("pixel_stage");
  const std::string band_stage = scratch_path("band_stage");
  // Each pair ends a stage at its first poll and the next at that stage's first
  // poll; the dump comes at the following stage's first poll.
  ProgramRun run = run_program("effects", "dump:" + start + " esc,esc dump:" + palette_stage + " esc,esc dump:" +
                                              pixel_stage + " esc,esc dump:" + band_stage + " esc");
  expect_clean_end(run);
  EXPECT_EQ(lines_starting(run.trace, "kbhit "), std::vector<std::string>(7, "kbhit 1"));

  RandomEffectsModel model;
  model.dac = read_dump(start).dac;
  model.window = walked_window(horizontal_stripe_colour);

  // Stage 2 ran one whole iteration, stage 3 one palette step.
  model.palette_step();
  Dump at_stage_3 = read_dump(palette_stage);
  EXPECT_EQ(first_difference(at_stage_3.window, walked_window(vertical_stripe_colour)), -1);
  EXPECT_EQ(first_difference(at_stage_3.dac, model.dac), -1);

  // Stage 4 ran one palette step, stage 5 eleven iterations.
  model.palette_step();
  model.wipe();
  for (int iteration = 0; iteration < 11; ++iteration) {
    model.pixel_step();
    model.palette_step();
  }
  Dump at_stage_5 = read_dump(pixel_stage);
  EXPECT_EQ(first_difference(at_stage_5.window, model.window), -1);
  EXPECT_EQ(first_difference(at_stage_5.dac, model.dac), -1);

  // Stage 6 ran eleven iterations, stage 7 drew its first band.
  model.wipe();
  for (int iteration = 0; iteration < 11; ++iteration) model.pixel_step();
  std::fill(model.window.begin(), model.window.begin() + 16000, 0);
  Dump at_stage_7 = read_dump(band_stage);
  EXPECT_EQ(first_difference(at_stage_7.window, model.window), -1);
}

TEST(EffectsColourBands, BandsStepThroughTheScreenAndColoursThenTheShowEnds) {
  const std::string before_bands = scratch_path("before_bands");
  // A band is followed by one poll, so poll k shows band k.
  const std::vector<int> polls = {1, 2, 4, 5, 26, 27};
  std::vector<std::pair<int, std::string>> dumps;
  for (int poll : polls) dumps.emplace_back(poll, scratch_path("band" + std::to_string(poll)));
  ProgramRun run = run_program("effects", "esc esc esc esc esc dump:" + before_bands + " esc " + dumps_then_esc(dumps));
  expect_clean_end(run);
  // The last poll read Esc: no band after it, no key wait, straight to text mode.
  EXPECT_EQ(lines_starting(run.trace, "kbhit ").back(), "kbhit 1");

  Window expected = read_dump(before_bands).window;
  int bands_drawn = 0;
  for (size_t index = 0; index < polls.size(); ++index) {
    for (; bands_drawn < polls[index]; ++bands_drawn) {
      // Bands 50 rows high from the top down, in 0, 10, ..., 250 and then 0 again.
      int first_offset = bands_drawn % 4 * 16000;
      uint8_t colour = static_cast<uint8_t>(bands_drawn % 26 * 10);
      std::fill(expected.begin() + first_offset, expected.begin() + first_offset + 16000, colour);
    }
    SCOPED_TRACE("band " + std::to_string(polls[index]));
    Dump dump = read_dump(dumps[index].second);
    int difference = first_difference(dump.window, expected);
    EXPECT_EQ(difference, -1) << "row " << difference / 320 << " holds " << int{dump.window[std::max(difference, 0)]};
  }
}

}  // namespace
