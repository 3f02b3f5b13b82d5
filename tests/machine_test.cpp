#include <gtest/gtest.h>

#include "machine/generator.h"
#include "machine/keyboard.h"
#include "machine/memory.h"
#include "machine/vga.h"

using machine::Keystroke;
using machine::Rgb;

TEST(Generator, FirstResultsFromTheStartState) {
  machine::Generator generator;
  const int16_t expected[] = {346, 130, 10982, 1090, 11656, 7117, 17595, 6415, 22948, 31126};
  for (int16_t value : expected) EXPECT_EQ(generator.next(), value);
}

TEST(Generator, SeedRestartsTheSequence) {
  machine::Generator generator;
  for (int i = 0; i < 5; ++i) generator.next();
  generator.seed(1);
  EXPECT_EQ(generator.next(), 346);
  generator.seed(0);
  EXPECT_EQ(generator.next(), 0);
  EXPECT_EQ(generator.next(), 346);
  EXPECT_EQ(generator.next(), 130);
}

TEST(Generator, ResultsStayWithinFifteenBits) {
  machine::Generator generator;
  for (int i = 0; i < 100000; ++i) {
    int16_t value = generator.next();
    ASSERT_GE(value, 0);
    ASSERT_LE(value, 32767);
  }
}

TEST(DefaultPalette, KnownEntries) {
  struct Case {
    int index;
    Rgb colour;
  };
  const Case cases[] = {
      {0, {0, 0, 0}},      {1, {0, 0, 42}},     {6, {42, 21, 0}},    {7, {42, 42, 42}},   {8, {21, 21, 21}},
      {15, {63, 63, 63}},  {16, {0, 0, 0}},     {23, {24, 24, 24}},  {31, {63, 63, 63}},  {32, {0, 0, 63}},
      {36, {63, 0, 63}},   {40, {63, 0, 0}},    {44, {63, 63, 0}},   {48, {0, 63, 0}},    {52, {0, 63, 63}},
      {55, {0, 16, 63}},   {56, {31, 31, 63}},  {104, {0, 0, 28}},   {176, {0, 0, 16}},   {247, {11, 12, 16}},
      {248, {0, 0, 0}},    {255, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    Rgb entry = machine::default_palette_entry(static_cast<uint8_t>(c.index));
    EXPECT_EQ(entry, c.colour) << "register " << c.index << " is " << int(entry.red) << "," << int(entry.green)
                               << "," << int(entry.blue);
  }
}

TEST(VideoAdapter, ModeSwitchClearsTheWindowAndResetsThePalette) {
  machine::VideoAdapter video;
  machine::store_byte(machine::video_window, 9);
  machine::store_byte(machine::video_window + 65535, 9);
  video.set_dac_register(0, 1, 2, 3);
  video.set_mode(0x13);
  EXPECT_EQ(video.mode(), 0x13);
  EXPECT_EQ(machine::load_byte(machine::video_window), 0);
  EXPECT_EQ(machine::load_byte(machine::video_window + 65535), 0);
  EXPECT_EQ(video.dac_register(0), Rgb{});

  // Bit 7 of the mode keeps the window's contents.
  machine::store_byte(machine::video_window + 100, 5);
  video.set_mode(0x80 | 0x13);
  EXPECT_EQ(video.mode(), 0x13);
  EXPECT_EQ(machine::load_byte(machine::video_window + 100), 5);
}

TEST(VideoAdapter, DacKeepsTheLowSixBits) {
  machine::VideoAdapter video;
  video.set_dac_register(200, 64, 65, 255);
  EXPECT_EQ(video.dac_register(200), (Rgb{0, 1, 63}));
}

TEST(Keyboard, HoldsFifteenKeystrokesAndDropsTheNewest) {
  machine::Keyboard keyboard;
  for (uint8_t i = 0; i < 17; ++i) {
    EXPECT_EQ(keyboard.type({static_cast<uint8_t>('a' + i), 30}), i < machine::Keyboard::capacity) << int(i);
  }
  for (uint8_t i = 0; i < machine::Keyboard::capacity; ++i) {
    ASSERT_EQ(keyboard.peek(), (Keystroke{static_cast<uint8_t>('a' + i), 30}));
    ASSERT_EQ(keyboard.take(), (Keystroke{static_cast<uint8_t>('a' + i), 30}));
  }
  EXPECT_FALSE(keyboard.take());
  // Room again after reading, and the ring wraps.
  EXPECT_TRUE(keyboard.type({'z', 44}));
  EXPECT_EQ(keyboard.wait_and_take(), (Keystroke{'z', 44}));
}

TEST(Keyboard, BreakIsAFlagNotAKeystroke) {
  machine::Keyboard keyboard;
  keyboard.press_break();
  EXPECT_FALSE(keyboard.peek());
  EXPECT_TRUE(keyboard.take_break());
  EXPECT_FALSE(keyboard.take_break());
}
