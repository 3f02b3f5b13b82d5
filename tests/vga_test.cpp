#include <gtest/gtest.h>

#include "machine/machine.h"
#include "vga_.h"

namespace {

uint8_t window_byte(uint16_t offset) { return peek(0xA000, offset); }

}  // namespace

TEST(DrawPixel, OffsetsWrapInSixteenBits) {
  struct Case {
    int16_t row;
    int16_t column;
    uint16_t offset;
  };
  const Case cases[] = {
      {0, 0, 0},        {199, 319, 63999}, {200, 0, 64000}, {201, 0, 64320}, {0, 320, 320},
      {1, 461, 781},    {57, 461, 18701},  {204, 256, 0},   {205, 0, 64},    {-1, 0, 65216},
      {0, -1, 65535},   {-32768, -32768, 32768},
  };
  uint8_t colour = 1;
  for (const Case& c : cases) {
    vga_setcolor(colour);
    vga_drawpixel(c.row, c.column);
    EXPECT_EQ(window_byte(c.offset), colour) << "row " << c.row << ", column " << c.column;
    ++colour;
  }
}

TEST(DrawPixel, CurrentColourHoldsUntilTheNextSet) {
  vga_setcolor(7);
  for (int16_t column = 0; column < 10; ++column) vga_drawpixel(10, column);
  vga_setcolor(8);
  vga_drawpixel(11, 0);
  for (uint16_t offset = 3200; offset < 3210; ++offset) EXPECT_EQ(window_byte(offset), 7);
  EXPECT_EQ(window_byte(3520), 8);
}

TEST(PokeAndPeek, ReadBackWhatWasStoredAndTouchNothingElse) {
  poke(0xA000, 1000, 0x11);
  poke(0xA000, 1001, 0x22);
  poke(0xA000, 1000, 0x33);
  EXPECT_EQ(peek(0xA000, 1000), 0x33);
  EXPECT_EQ(peek(0xA000, 1001), 0x22);
  // Segment and offset name one physical byte: A000:0010 is A001:0000.
  poke(0xA001, 0, 0x44);
  EXPECT_EQ(peek(0xA000, 16), 0x44);
}

TEST(SetPallet, ThirdArgumentIsBlueAndFourthGreen) {
  machine::VideoAdapter& video = machine::pc().video;
  vga_setpallet(7, 10, 20, 30);
  EXPECT_EQ(video.dac_register(7), (machine::Rgb{10, 30, 20}));
  vga_setpallet(236, 16, 0, 16);
  EXPECT_EQ(video.dac_register(236), (machine::Rgb{16, 16, 0}));
  vga_setpallet(9, 64, 65, 255);
  EXPECT_EQ(video.dac_register(9), (machine::Rgb{0, 63, 1}));
}

TEST(SetMode, GraphicsModeClearsTheWindowAndLoadsTheDefaultPalette) {
  poke(0xA000, 500, 9);
  poke(0xA000, 65535, 9);
  vga_setpallet(0, 63, 63, 63);
  vga_setmode(0x13);
  machine::VideoAdapter& video = machine::pc().video;
  EXPECT_EQ(video.mode(), 0x13);
  EXPECT_EQ(window_byte(500), 0);
  EXPECT_EQ(window_byte(65535), 0);
  EXPECT_EQ(video.dac_register(0), machine::Rgb{});
  EXPECT_EQ(video.dac_register(9), (machine::Rgb{21, 21, 63}));
  vga_setmode(3);
  EXPECT_EQ(video.mode(), 3);
}

// A hang here is the failure: counting up to the largest value must stop there
// instead of wrapping round for ever.
TEST(CountingDelay, StopsAtTheLargestEnd) { delay(0xFFFFFF00u, 0xFFFFFFFFu); }
