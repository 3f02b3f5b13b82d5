#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "machine/generator.h"
#include "support/program_run.h"

namespace {

constexpr int picture_columns = 114;
constexpr int drawn_bytes = 13111;

// The bytes of the picture the program carries, read from its source file.
std::vector<uint8_t> picture_bytes() {
  std::ifstream in(PICTURE_PATH, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maximum = 0;
  in >> magic >> width >> height >> maximum;
  in.get();
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(bytes.size(), size_t(width) * height);
  return bytes;
}

// The window after one walk of the picture at the origin over the given one.
void draw_picture(std::array<uint8_t, 65536>& window, int sx, int sy) {
  static const std::vector<uint8_t> picture = picture_bytes();
  for (int index = 0; index < drawn_bytes; ++index) {
    int row = sx + index / picture_columns;
    int column = sy + index % picture_columns;
    window[(row * 320 + column) & 0xFFFF] = picture[index];
  }
}

std::array<machine::Rgb, 256> grey_palette() {
  std::array<machine::Rgb, 256> palette;
  for (int index = 0; index < 256; ++index) {
    uint8_t level = static_cast<uint8_t>(index >> 2);
    palette[index] = {level, level, level};
  }
  return palette;
}

// What one burst does to the palette: four draws per register set, the
// second level going to blue and the third to green.
void burst(std::array<machine::Rgb, 256>& palette, machine::Generator& generator) {
  for (int count = 0; count <= 2000; ++count) {
    uint8_t r = generator.next() % 64;
    uint8_t g = generator.next() % 64;
    uint8_t b = generator.next() % 64;
    uint8_t c = generator.next() % 256;
    palette[c] = {r, b, g};
  }
}

std::vector<std::string> beeps(const ProgramRun& run) { return lines_starting(run.trace, "sound"); }

}  // namespace

TEST(Picshow, PictureTableIsAGreyPictureAvoidingTheBackground) {
  std::vector<uint8_t> picture = picture_bytes();
  ASSERT_EQ(picture.size(), 114u * 124);
  std::set<uint8_t> values(picture.begin(), picture.begin() + drawn_bytes);
  EXPECT_EQ(values.size(), 54u);
  EXPECT_GE(*values.begin(), 5);
}

TEST(Picshow, StartShowsThePictureAtItsOriginUnderTheGreyPalette) {
  std::string start = scratch_path("start.dump");
  ProgramRun run = run_program("picshow", "dump:" + start + " esc esc a", {{"VGA_TIME", "1234567"}});
  ASSERT_EQ(run.status, 0) << run.error_output;
  Dump dump = read_dump(start);
  std::array<uint8_t, 65536> expected{};
  draw_picture(expected, 1, 1);
  EXPECT_TRUE(dump.window == expected);
  EXPECT_NE(dump.window[116 * 320 + 1], 0);
  EXPECT_EQ(dump.window[116 * 320 + 2], 0);
  EXPECT_TRUE(dump.dac == grey_palette());
  EXPECT_EQ(dump.mode, 0x13);

  // The seed is the low 16 bits of the time; Esc at the first wait only starts the loop.
  EXPECT_EQ(run.trace[0], "time 1234567");
  EXPECT_EQ(run.trace[1], "srand 54919");
  EXPECT_EQ(run.trace[2], "mode 13");
  EXPECT_EQ(lines_starting(run.trace, "getch"), (std::vector<std::string>{"getch 27", "getch 27", "getch 97"}));
  EXPECT_EQ(run.trace[run.trace.size() - 2], "mode 3");
  EXPECT_EQ(run.trace.back(), "exit 0");
}

TEST(Picshow, ArrowBeepsOnItsLeadingZeroAndMovesOnItsCode) {
  std::string moved = scratch_path("moved.dump");
  ProgramRun run = run_program("picshow", "a down idle:1 dump:" + moved + " esc idle:1 x");
  ASSERT_EQ(run.status, 0) << run.error_output;
  EXPECT_EQ(beeps(run), std::vector<std::string>{"sound 500"});
  std::vector<std::string> beep = {"kbhit 1", "sound 500", "delay 100", "nosound"};
  EXPECT_NE(std::search(run.trace.begin(), run.trace.end(), beep.begin(), beep.end()), run.trace.end());

  // The old picture's top strip stays where the new position leaves it.
  std::array<uint8_t, 65536> expected{};
  draw_picture(expected, 1, 1);
  draw_picture(expected, 11, 1);
  EXPECT_TRUE(read_dump(moved).window == expected);
}

TEST(Picshow, ExtendedFirstKeyMovesInTheFirstFrameWithoutABeep) {
  std::string moved = scratch_path("moved.dump");
  ProgramRun run = run_program("picshow", "right idle:1 dump:" + moved + " esc idle:1 x");
  ASSERT_EQ(run.status, 0) << run.error_output;
  EXPECT_TRUE(beeps(run).empty());
  std::array<uint8_t, 65536> expected{};
  draw_picture(expected, 1, 1);
  draw_picture(expected, 1, 11);
  EXPECT_TRUE(read_dump(moved).window == expected);
}

TEST(Picshow, MovesStopAtTheEdgesOfTheScreen) {
  struct Case {
    std::string key;
    int presses;
    int sx, sy;
  };
  const Case cases[] = {
      {"down", 12, 81, 1}, {"right", 25, 1, 201}, {"up", 3, 1, 1}, {"left", 3, 1, 1}, {"P", 9, 81, 1}, {"M", 21, 1, 201},
  };
  for (const Case& c : cases) {
    std::string keys = "a";
    for (int i = 0; i < c.presses; ++i) keys += " " + c.key + " idle:1";
    std::string path = scratch_path("edge.dump");
    keys += " c idle:1 dump:" + path + " esc idle:1 x";
    ProgramRun run = run_program("picshow", keys);
    ASSERT_EQ(run.status, 0) << run.error_output;
    // After c only the picture at its last position is on screen.
    std::array<uint8_t, 65536> expected{};
    draw_picture(expected, c.sx, c.sy);
    EXPECT_TRUE(read_dump(path).window == expected) << c.key;
  }
}

TEST(Picshow, ClearBlanksTheWindowUpToOffset64320) {
  std::string cleared = scratch_path("cleared.dump");
  ProgramRun run = run_program("picshow", "a c dump:" + cleared + " esc idle:1 x");
  ASSERT_EQ(run.status, 0) << run.error_output;
  EXPECT_TRUE(read_dump(cleared).window == (std::array<uint8_t, 65536>{}));
}

TEST(Picshow, BurstsComeInFrameSixAndEveryFifthFrameAfter) {
  std::string frame5 = scratch_path("frame5.dump"), frame6 = scratch_path("frame6.dump");
  std::string frame10 = scratch_path("frame10.dump"), frame11 = scratch_path("frame11.dump");
  // Each frame without a key asks twice; a dump is taken at an ask and the
  // idle after it answers that same ask.
  std::string keys = "a idle:9 dump:" + frame5 + " idle:1 dump:" + frame6 + " idle:8 dump:" + frame10 +
                     " idle:2 dump:" + frame11 + " esc idle:1 x";
  ProgramRun run = run_program("picshow", keys, {{"VGA_TIME", "65636"}});
  ASSERT_EQ(run.status, 0) << run.error_output;
  EXPECT_EQ(lines_starting(run.trace, "srand"), std::vector<std::string>{"srand 100"});

  std::array<machine::Rgb, 256> palette = grey_palette();
  machine::Generator generator;
  generator.seed(100);
  EXPECT_TRUE(read_dump(frame5).dac == palette);
  burst(palette, generator);
  EXPECT_TRUE(read_dump(frame6).dac == palette);
  EXPECT_TRUE(read_dump(frame10).dac == palette);
  burst(palette, generator);
  EXPECT_TRUE(read_dump(frame11).dac == palette);
}

TEST(Picshow, EscEndsAfterItsFrameAndATypedAheadKeyEndsTheFinalWait) {
  ProgramRun run = run_program("picshow", "a esc,x");
  EXPECT_EQ(run.status, 0) << run.error_output;
  // The key waiting behind Esc still beeps in Esc's frame, then satisfies the final wait.
  EXPECT_EQ(beeps(run), std::vector<std::string>{"sound 500"});
  std::vector<std::string> ending(run.trace.end() - 3, run.trace.end());
  EXPECT_EQ(ending, (std::vector<std::string>{"getch 120", "mode 3", "exit 0"}));
}
