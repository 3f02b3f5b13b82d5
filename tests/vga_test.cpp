#include <gtest/gtest.h>

#include "dos/timer_interrupts.h"
#include "machine/machine.h"
#include "paced_counting_delay.h"
#include "support/interrupt_call.h"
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

// The DAC register set that programs make thousands of times a frame takes a
// way of its own: it must change what the BIOS's would, and no more.
TEST(VideoBios, ADacRegisterSetReachesTheDacOnlyThroughTheVideoBios) {
  vga_setmode(0x13);
  machine::VideoAdapter& video = machine::pc().video;
  struct Case {
    int interrupt;
    uint16_t ax;
  };
  // AX 1010h to DOS, and functions of the video BIOS that it lacks.
  const Case cases[] = {{0x21, 0x1010}, {0x10, 0x1007}, {0x10, 0x4F02}};
  for (const Case& c : cases) {
    vga_setpallet(5, 1, 2, 3);
    REGS in;
    in.ax = c.ax;
    in.bx = 5;
    in.cx = 0x3F3F;
    in.dx = 0x3F00;
    REGS out;
    int86(c.interrupt, &in, &out);
    EXPECT_EQ(video.dac_register(5), (machine::Rgb{1, 3, 2})) << std::hex << c.interrupt << " " << c.ax;
    EXPECT_EQ(video.mode(), 0x13);
    EXPECT_EQ(out.ax, in.ax);
    EXPECT_EQ(out.cx, in.cx);
  }
  vga_setmode(3);
}

namespace {

int program_handler_calls = 0;
void count_program_handler_call() { ++program_handler_calls; }

}  // namespace

TEST(VideoBios, AProgramsOwnHandlerTakesTheDacRegisterSet) {
  dos::InterruptHandler bios = dos::vector(0x10);
  vga_setpallet(6, 1, 2, 3);
  dos::set_vector(0x10, count_program_handler_call);
  vga_setpallet(6, 10, 20, 30);
  dos::set_vector(0x10, bios);
  EXPECT_EQ(program_handler_calls, 1);
  EXPECT_EQ(machine::pc().video.dac_register(6), (machine::Rgb{1, 3, 2}));
  vga_setpallet(6, 10, 20, 30);
  EXPECT_EQ(machine::pc().video.dac_register(6), (machine::Rgb{10, 30, 20}));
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

// Each value from start to end inclusive is one step, across the blocks the
// count charges in; an end before the start counts nothing.
TEST(CountingDelay, ChargesOneStepForEachValueFromStartToEnd) {
  struct Case {
    uint32_t start;
    uint32_t end;
    uint64_t steps;
  };
  const Case cases[] = {
      {0, 0, 1}, {5, 4, 0}, {0, 0xFFFF, 0x10000}, {0xFFFF, 0x10000, 2}, {0x1234, 0x31234, 0x30001},
      {0xFFFFFFFFu, 0xFFFFFFFFu, 1},
  };
  for (const Case& c : cases) {
    uint64_t expected = c.steps * machine::cost::delay_step;
    std::optional<uint64_t> paced = paced_delay_cycles(c.start, c.end, expected);
    EXPECT_EQ(paced, expected) << std::hex << c.start << " to " << c.end;
    // The same count as fast as possible would hang where the paced one was stopped.
    if (paced != expected) continue;
    uint64_t before = machine::processor_clock.cycles;
    delay(c.start, c.end);
    EXPECT_EQ(machine::processor_clock.cycles - before, expected) << "as fast as possible, " << std::hex << c.start;
  }
}

// Counting up to the largest value stops there, after its 256 steps, instead of
// wrapping round for ever; the paced copy is stopped when it counts on.
TEST(CountingDelay, StopsAtTheLargestEnd) {
  uint64_t steps = 0xFFFFFFFFu - 0xFFFFFF00u + 1;
  EXPECT_EQ(paced_delay_cycles(0xFFFFFF00u, 0xFFFFFFFFu, steps * machine::cost::delay_step),
            steps * machine::cost::delay_step);
}

namespace {

uint16_t bios_data_word(uint16_t offset) { return static_cast<uint16_t>(peek(0x40, offset) | peek(0x40, offset + 1) << 8); }

uint16_t crtc_pair(uint8_t high_index) {
  const machine::VideoAdapter& video = machine::pc().video;
  return static_cast<uint16_t>(video.crtc_register(high_index) << 8 | video.crtc_register(high_index + 1));
}

}  // namespace

TEST(SetMode, TextModeFillsTheCellsWithGreySpacesAndLoadsTheTextRegisters) {
  machine::VideoAdapter& video = machine::pc().video;
  poke(0xB800, 0, 'x');
  poke(0xB800, 3999, 0x4E);
  poke(0xBFFF, 15, 0x4E);
  interrupt_call(0x10, 0x0200, 0, 0, 0x0A0A);
  vga_setmode(3);
  EXPECT_EQ(video.mode(), 3);
  for (uint16_t offset = 0; offset < 0x8000; offset += 2) {
    ASSERT_EQ(peek(0xB800, offset), ' ') << offset;
    ASSERT_EQ(peek(0xB800, offset + 1), 0x07) << offset;
  }
  // The attribute controller picks the 16 colours out of the EGA's 64 in the DAC.
  const uint8_t palette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                               0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  for (uint8_t index = 0; index < 16; ++index) EXPECT_EQ(video.attribute_register(index), palette[index]) << int(index);
  EXPECT_EQ(video.attribute_register(machine::attribute::mode_control), 0x0C);
  EXPECT_EQ(video.dac_register(0x14), (machine::Rgb{42, 21, 0}));
  EXPECT_EQ(video.dac_register(0x38), (machine::Rgb{21, 21, 21}));
  EXPECT_EQ(video.dac_register(0x3F), (machine::Rgb{63, 63, 63}));
  EXPECT_EQ(video.dac_register(0x40), machine::Rgb{});
  // The underline at the top left: lines 13 and 14 of 16, as the BIOS keeps it (0607h).
  EXPECT_EQ(video.crtc_register(machine::crtc::cursor_start), 0x0D);
  EXPECT_EQ(video.crtc_register(machine::crtc::cursor_end), 0x0E);
  EXPECT_EQ(crtc_pair(machine::crtc::cursor_location_high), 0);
  EXPECT_EQ(bios_data_word(0x60), 0x0607);
  EXPECT_EQ(bios_data_word(0x50), 0);
  // Bit 7 of the mode keeps the cells.
  poke(0xB800, 0, 'x');
  vga_setmode(0x83);
  EXPECT_EQ(peek(0xB800, 0), 'x');
}

TEST(CursorBios, ShapesGivenInEightLinesTakeTheSixteenLineCell) {
  struct Case {
    uint16_t shape;
    uint8_t cursor_start;
    uint8_t cursor_end;
  };
  const Case cases[] = {
      {0x0607, 0x0D, 0x0E},  // the underline
      {0x0007, 0x00, 0x0F},  // a block, to the bottom
      {0x0105, 0x01, 0x0F},
      {0x0307, 0x08, 0x0F},  // the lower half
      {0x0407, 0x08, 0x0F},
      {0x0001, 0x00, 0x01},  // the top
      {0x000F, 0x00, 0x0F},  // ending on the cell's last line: the 16-line cell's already
      {0x0E0F, 0x0E, 0x0F},
      {0x0F0F, 0x0F, 0x0F},
      {0x0D0E, 0x0D, 0x0E},  // an underline already there stays
      {0x2000, 0x1E, 0x00},  // hidden, as the VGA BIOS hides it: below the cell
      {0x4607, 0x26, 0x07},  // bits 5-6 other than 0 hide it too
      {0x0706, 0x06, 0x0F},  // a CGA's split cursor: from its last line to the bottom
      {0x0E0D, 0x0D, 0x0F},
  };
  machine::VideoAdapter& video = machine::pc().video;
  vga_setmode(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.shape);
    interrupt_call(0x10, 0x0100, 0, c.shape);
    EXPECT_EQ(video.crtc_register(machine::crtc::cursor_start), c.cursor_start);
    EXPECT_EQ(video.crtc_register(machine::crtc::cursor_end), c.cursor_end);
    EXPECT_EQ(bios_data_word(0x60), c.shape);
    EXPECT_EQ(interrupt_call(0x10, 0x0300).cx, c.shape);
  }
}

TEST(CursorBios, EachPageKeepsItsPositionAndOnlyThePageShownMovesTheCursor) {
  vga_setmode(3);
  interrupt_call(0x10, 0x0200, 0x0000, 0, 0x0507);
  interrupt_call(0x10, 0x0200, 0x0300, 0, 0x0102);
  EXPECT_EQ(crtc_pair(machine::crtc::cursor_location_high), 5 * 80 + 7);
  EXPECT_EQ(bios_data_word(0x50), 0x0507);
  EXPECT_EQ(bios_data_word(0x56), 0x0102);
  EXPECT_EQ(interrupt_call(0x10, 0x0300, 0x0000).dx, 0x0507);
  EXPECT_EQ(interrupt_call(0x10, 0x0300, 0x0300).dx, 0x0102);
  // Row 25 is below the screen: a way of the time to hide the cursor.
  interrupt_call(0x10, 0x0200, 0x0000, 0, 0x1900);
  EXPECT_EQ(crtc_pair(machine::crtc::cursor_location_high), 2000);
  EXPECT_EQ(interrupt_call(0x10, 0x0300).dx, 0x1900);
  // A mode switch puts every page's cursor at the top left.
  vga_setmode(3);
  EXPECT_EQ(interrupt_call(0x10, 0x0300, 0x0300).dx, 0);
}

TEST(Blinking, Function1003SwitchesTheAttributeControllersBlinkBit) {
  machine::VideoAdapter& video = machine::pc().video;
  vga_setmode(3);
  auto blinking = [&] { return (video.attribute_register(machine::attribute::mode_control) & 0x08) != 0; };
  EXPECT_TRUE(blinking());
  interrupt_call(0x10, 0x1003, 0x0000);
  EXPECT_FALSE(blinking());
  interrupt_call(0x10, 0x1003, 0x0002);
  EXPECT_FALSE(blinking());
  interrupt_call(0x10, 0x1003, 0x0001);
  EXPECT_TRUE(blinking());
  // The rest of the register stays.
  EXPECT_EQ(video.attribute_register(machine::attribute::mode_control), 0x0C);
}
