// Shots are PNGs that travel: compressed, 320 × 200, and showing each pixel of
// the video window in the colour a display shows for it.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

#include "support/png_reading.h"
#include "support/program_run.h"

TEST(Shot, IsACompressedPngOfThePictureInTheColoursADisplayShows) {
  struct Case {
    std::string program;
    // Before the shot and the dump, which the script takes at the same ask.
    std::string keys_before;
    std::string keys_after;
  };
  const Case cases[] = {
      {"picshow", "", "a esc x"},
      // After the palette bursts, with the picture moved.
      {"picshow", "a down idle:40", "esc x"},
      {"facepair", "down D", "esc x"},
      {"effects", "idle:3 esc idle:2", "esc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " " + c.keys_before);
    std::string shot = scratch_path("shot.png"), dump = scratch_path("shot.dump");
    ProgramRun run = run_program(c.program, c.keys_before + " shot:" + shot + " dump:" + dump + " " + c.keys_after,
                                 {{"VGA_TIME", "0"}});
    ASSERT_EQ(lines_starting(run.trace, "dump").size(), 1u) << run.error_output;
    Dump window = read_dump(dump);
    std::optional<Png> png = read_indexed_png(shot);
    ASSERT_TRUE(png);
    ASSERT_EQ(png->width, 320u);
    ASSERT_EQ(png->height, 200u);
    int wrong = 0;
    for (uint32_t row = 0; row < 200; ++row) {
      EXPECT_EQ(png->rows[row * 321], 0) << "row " << row << "'s filter";
      for (uint32_t column = 0; column < 320; ++column) {
        uint8_t index = png->rows[row * 321 + 1 + column];
        uint32_t expected = shown(window.dac[window.window[row * 320 + column]]);
        if (index >= png->palette.size() || png->palette[index] != expected) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << "pixels in another colour than the display's";
    // Stored, a shot took 192 KB.
    EXPECT_LT(std::ifstream(shot, std::ios::binary | std::ios::ate).tellg(), 20000);
  }
}
