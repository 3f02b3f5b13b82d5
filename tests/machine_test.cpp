#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "machine/generator.h"
#include "machine/io_ports.h"
#include "machine/keyboard.h"
#include "machine/memory.h"
#include "machine/mouse.h"
#include "machine/pc_keyboard.h"
#include "machine/processor.h"
#include "machine/speaker.h"
#include "machine/timer_chip.h"
#include "machine/vga.h"
#include "machine/vga_ports.h"

using machine::Keystroke;
using machine::Modifiers;
using machine::PcKey;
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
  // A PC's BIOS keeps 16 words from 0040:001E and one stays empty to tell a full ring from an empty one.
  constexpr uint8_t pc_buffer = 15;
  machine::Keyboard keyboard;
  for (uint8_t i = 0; i < 17; ++i) {
    EXPECT_EQ(keyboard.type({static_cast<uint8_t>('a' + i), 30}), i < pc_buffer) << int(i);
  }
  for (uint8_t i = 0; i < pc_buffer; ++i) {
    ASSERT_EQ(keyboard.peek(), (Keystroke{static_cast<uint8_t>('a' + i), 30}));
    ASSERT_EQ(keyboard.take(), (Keystroke{static_cast<uint8_t>('a' + i), 30}));
  }
  EXPECT_FALSE(keyboard.take());
  // Room again after reading, and the ring wraps.
  EXPECT_TRUE(keyboard.type({'z', 44}));
  EXPECT_EQ(keyboard.wait_and_take(), (Keystroke{'z', 44}));
}

TEST(Keyboard, AReaderWaitsOnlyWhileBlockedOnAnEmptyBuffer) {
  machine::Keyboard keyboard;
  EXPECT_FALSE(keyboard.reader_waiting());
  std::optional<Keystroke> read;
  std::thread reader([&] { read = keyboard.wait_and_take(); });
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!keyboard.reader_waiting() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  EXPECT_TRUE(keyboard.reader_waiting());
  // A break does not wake a reader; a keystroke does, at once, before the reader runs.
  keyboard.press_break();
  EXPECT_TRUE(keyboard.reader_waiting());
  keyboard.type({'q', 16});
  EXPECT_FALSE(keyboard.reader_waiting());
  reader.join();
  EXPECT_EQ(read, (Keystroke{'q', 16}));
  EXPECT_FALSE(keyboard.reader_waiting());
}

TEST(Keyboard, BreakIsAFlagNotAKeystroke) {
  machine::Keyboard keyboard;
  keyboard.press_break();
  EXPECT_FALSE(keyboard.peek());
  EXPECT_TRUE(keyboard.take_break());
  EXPECT_FALSE(keyboard.take_break());
}

// Codes as the BIOS documentation of the enhanced keyboard lists them: AX of
// INT 16h AH 10h, the scan code in the high byte; 0 where it gives none.
TEST(PcKeyboard, KeysGiveTheEnhancedBiosCodesInEveryState) {
  const Modifiers plain, shift{.shift = true}, ctrl{.ctrl = true}, alt{.alt = true}, num{.num_lock = true},
      shift_num{.shift = true, .num_lock = true}, caps{.caps_lock = true}, shift_caps{.shift = true, .caps_lock = true},
      ctrl_alt{.ctrl = true, .alt = true}, ctrl_shift{.shift = true, .ctrl = true};
  struct Case {
    PcKey key;
    Modifiers modifiers;
    const char* state;
    uint16_t code;
  };
  const Case cases[] = {
      // Letters, and Caps Lock, which Shift turns back.
      {PcKey::a, plain, "plain", 0x1E61},         {PcKey::a, shift, "shift", 0x1E41},
      {PcKey::a, ctrl, "ctrl", 0x1E01},           {PcKey::a, alt, "alt", 0x1E00},
      {PcKey::m, caps, "caps", 0x324D},           {PcKey::m, shift_caps, "shift caps", 0x326D},
      {PcKey::z, ctrl_shift, "ctrl shift", 0x2C1A}, {PcKey::q, ctrl_alt, "ctrl alt", 0x1000},
      // The top row: Ctrl gives codes only on 2, 6 and -; Caps Lock leaves it.
      {PcKey::digit_1, shift, "shift", 0x0221},   {PcKey::digit_1, ctrl, "ctrl", 0},
      {PcKey::digit_1, alt, "alt", 0x7800},       {PcKey::digit_2, ctrl, "ctrl", 0x0300},
      {PcKey::digit_6, ctrl, "ctrl", 0x071E},     {PcKey::minus, ctrl, "ctrl", 0x0C1F},
      {PcKey::equals, alt, "alt", 0x8300},        {PcKey::digit_8, caps, "caps", 0x0938},
      // Punctuation, and the enhanced keyboard's Alt codes for it.
      {PcKey::semicolon, shift, "shift", 0x273A}, {PcKey::semicolon, ctrl, "ctrl", 0},
      {PcKey::semicolon, alt, "alt", 0x2700},     {PcKey::left_bracket, ctrl, "ctrl", 0x1A1B},
      {PcKey::backslash, ctrl, "ctrl", 0x2B1C},   {PcKey::backquote, shift, "shift", 0x297E},
      {PcKey::slash, alt, "alt", 0x3500},         {PcKey::space, ctrl, "ctrl", 0x3920},
      // Esc, Backspace, Tab and Enter.
      {PcKey::escape, ctrl, "ctrl", 0x011B},      {PcKey::escape, alt, "alt", 0x0100},
      {PcKey::backspace, ctrl, "ctrl", 0x0E7F},   {PcKey::backspace, alt, "alt", 0x0E00},
      {PcKey::tab, shift, "shift", 0x0F00},       {PcKey::tab, ctrl, "ctrl", 0x9400},
      {PcKey::tab, alt, "alt", 0xA500},           {PcKey::enter, ctrl, "ctrl", 0x1C0A},
      // Function keys.
      {PcKey::f1, plain, "plain", 0x3B00},        {PcKey::f1, shift, "shift", 0x5400},
      {PcKey::f1, ctrl, "ctrl", 0x5E00},          {PcKey::f10, alt, "alt", 0x7100},
      {PcKey::f11, plain, "plain", 0x8500},       {PcKey::f11, shift, "shift", 0x8700},
      {PcKey::f12, ctrl, "ctrl", 0x8A00},         {PcKey::f12, alt, "alt", 0x8C00},
      // The keypad: the digit when exactly one of Shift and Num Lock is on; Ctrl before both.
      {PcKey::keypad_7, plain, "plain", 0x4700},  {PcKey::keypad_7, num, "num", 0x4737},
      {PcKey::keypad_7, shift, "shift", 0x4737},  {PcKey::keypad_7, shift_num, "shift num", 0x4700},
      {PcKey::keypad_5, plain, "plain", 0x4C00},  {PcKey::keypad_5, ctrl, "ctrl", 0x8F00},
      {PcKey::keypad_period, num, "num", 0x532E}, {PcKey::keypad_8, ctrl, "ctrl", 0x8D00},
      {PcKey::keypad_0, alt, "alt", 0},           {PcKey::keypad_minus, ctrl, "ctrl", 0x8E00},
      {PcKey::keypad_plus, alt, "alt", 0x4E00},   {PcKey::keypad_multiply, shift, "shift", 0x372A},
      {PcKey::keypad_divide, plain, "plain", 0xE02F}, {PcKey::keypad_divide, ctrl, "ctrl", 0x9500},
      {PcKey::keypad_enter, ctrl, "ctrl", 0xE00A}, {PcKey::keypad_enter, alt, "alt", 0xA600},
      // The grey editing keys and arrows: character E0h, Shift and Num Lock change nothing.
      {PcKey::home, plain, "plain", 0x47E0},      {PcKey::home, shift_num, "shift num", 0x47E0},
      {PcKey::home, ctrl, "ctrl", 0x77E0},        {PcKey::home, alt, "alt", 0x9700},
      {PcKey::delete_key, ctrl, "ctrl", 0x93E0},  {PcKey::insert, alt, "alt", 0xA200},
      {PcKey::up, ctrl, "ctrl", 0x8DE0},          {PcKey::down, alt, "alt", 0xA000},
      {PcKey::page_up, ctrl, "ctrl", 0x84E0},     {PcKey::right, alt, "alt", 0x9D00},
      // Print Screen gives a code only with Ctrl; the shift and lock keys none.
      {PcKey::print_screen, plain, "plain", 0},   {PcKey::print_screen, ctrl, "ctrl", 0x7200},
      {PcKey::pause, ctrl, "ctrl", 0},            {PcKey::left_shift, shift, "shift", 0},
      {PcKey::num_lock, plain, "plain", 0},       {PcKey::right_alt, alt, "alt", 0},
  };
  for (const Case& c : cases) {
    std::optional<Keystroke> keystroke = machine::bios_keystroke(c.key, c.modifiers);
    uint16_t code = keystroke ? uint16_t(keystroke->scan << 8 | keystroke->character) : 0;
    EXPECT_EQ(code, c.code) << "key " << int(c.key) << " " << c.state << " gives " << std::hex << code;
  }
}

TEST(PcKeyboard, CharactersComeFromTheMainBlockBeforeTheKeypad) {
  struct Case {
    uint8_t character;
    PcKey key;
    bool shift;
  };
  const Case cases[] = {
      {'a', PcKey::a, false},        {'A', PcKey::a, true},          {'7', PcKey::digit_7, false},
      {'*', PcKey::digit_8, true},   {'+', PcKey::equals, true},     {'-', PcKey::minus, false},
      {'/', PcKey::slash, false},    {'.', PcKey::period, false},    {'\\', PcKey::backslash, false},
      {'~', PcKey::backquote, true}, {' ', PcKey::space, false},     {13, PcKey::enter, false},
  };
  for (const Case& c : cases) {
    std::optional<machine::CharacterKey> press = machine::key_typing(c.character);
    ASSERT_TRUE(press) << int(c.character);
    EXPECT_EQ(press->key, c.key) << int(c.character);
    EXPECT_EQ(press->shift, c.shift) << int(c.character);
  }
  // Neither the grey keys' E0h nor character 0 is a key's character.
  EXPECT_FALSE(machine::key_typing(0xE0));
  EXPECT_FALSE(machine::key_typing(0));
  EXPECT_FALSE(machine::key_typing(0x82));
}

TEST(PcKeyboard, AltAndKeypadDigitsKeyInACodeOfOneByte) {
  struct Case {
    std::vector<PcKey> digits;
    std::optional<Keystroke> typed;
  };
  const Case cases[] = {
      {{PcKey::keypad_6, PcKey::keypad_5}, Keystroke{65, 0}},
      {{PcKey::keypad_2, PcKey::keypad_2, PcKey::keypad_4}, Keystroke{0xE0, 0}},
      {{PcKey::keypad_3, PcKey::keypad_2, PcKey::keypad_1}, Keystroke{65, 0}},
      {{PcKey::keypad_2, PcKey::keypad_5, PcKey::keypad_6}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    machine::AltKeypadEntry entry;
    for (PcKey key : c.digits) entry.add_digit(*machine::keypad_digit(key));
    EXPECT_EQ(entry.release_alt(), c.typed) << c.digits.size() << " digits";
    EXPECT_EQ(entry.release_alt(), std::nullopt);
  }
  machine::AltKeypadEntry cancelled;
  cancelled.add_digit(7);
  cancelled.cancel();
  EXPECT_EQ(cancelled.release_alt(), std::nullopt);
  EXPECT_FALSE(machine::keypad_digit(PcKey::keypad_period));
  EXPECT_FALSE(machine::keypad_digit(PcKey::digit_1));
  // A character E0h typed by a key is kept apart from the grey keys.
  EXPECT_EQ(machine::typed_character(0xE0, 30), (Keystroke{0xE0, 0}));
  EXPECT_EQ(machine::typed_character(0x82, 18), (Keystroke{0x82, 18}));
}

TEST(VgaPorts, DacTakesThreeLevelsARegisterAndMovesOnWrappingAfter255) {
  machine::VideoAdapter video;
  machine::VgaPorts ports(video);
  ports.write(0x3C8, 254);
  for (uint8_t level : {1, 2, 3, 4, 5, 6, 7, 8, 9, 70}) ports.write(0x3C9, level);
  EXPECT_EQ(video.dac_register(254), (Rgb{1, 2, 3}));
  EXPECT_EQ(video.dac_register(255), (Rgb{4, 5, 6}));
  EXPECT_EQ(video.dac_register(0), (Rgb{7, 8, 9}));
  // A level keeps its low six bits; the fourth register waits for two more.
  EXPECT_EQ(ports.read(0x3C8), 1);
  ports.write(0x3C9, 10);
  ports.write(0x3C9, 11);
  EXPECT_EQ(video.dac_register(1), (Rgb{6, 10, 11}));
}

TEST(VgaPorts, ANewIndexDropsAHalfWrittenRegister) {
  machine::VideoAdapter video;
  machine::VgaPorts ports(video);
  Rgb before = video.dac_register(7);
  ports.write(0x3C8, 7);
  ports.write(0x3C9, 63);
  ports.write(0x3C9, 63);
  ports.write(0x3C8, 8);
  for (uint8_t level : {1, 2, 3}) ports.write(0x3C9, level);
  EXPECT_EQ(video.dac_register(7), before);
  EXPECT_EQ(video.dac_register(8), (Rgb{1, 2, 3}));
}

TEST(VgaPorts, ReadIndexGivesRegistersBackThroughTheDataPort) {
  machine::VideoAdapter video;
  machine::VgaPorts ports(video);
  video.set_dac_register(255, 10, 20, 30);
  video.set_dac_register(0, 40, 50, 60);
  ports.write(0x3C7, 255);
  EXPECT_EQ(ports.read(0x3C7), 3);
  std::vector<int> levels;
  for (int read = 0; read < 6; ++read) levels.push_back(ports.read(0x3C9));
  EXPECT_EQ(levels, (std::vector<int>{10, 20, 30, 40, 50, 60}));
  ports.write(0x3C8, 0);
  EXPECT_EQ(ports.read(0x3C7), 0);
  ports.write(0x3C6, 0x0F);
  EXPECT_EQ(ports.read(0x3C6), 0x0F);
  EXPECT_EQ(video.pixel_mask(), 0x0F);
  video.set_mode(machine::graphics_mode);
  EXPECT_EQ(video.pixel_mask(), 0xFF);
}

TEST(VgaPorts, RegisterFilesKeepWhatIsWrittenAndAModeLoadsItsOwn) {
  machine::VideoAdapter video;
  machine::VgaPorts ports(video);
  struct Case {
    uint16_t index_port;
    uint16_t data_port;
    uint8_t index;
  };
  for (const Case& file : {Case{0x3C4, 0x3C5, 4}, Case{0x3D4, 0x3D5, 0x13}, Case{0x3CE, 0x3CF, 5}}) {
    ports.write(file.index_port, file.index);
    ports.write(file.data_port, 0x5A);
    ports.write(file.index_port, 0);
    ports.write(file.index_port, file.index);
    EXPECT_EQ(ports.read(file.data_port), 0x5A) << std::hex << file.index_port;
  }
  // The attribute controller takes index and data in turn on one port, from the index after a read of 3DAh.
  ports.read(0x3DA);
  ports.write(0x3C0, 0x10);
  ports.write(0x3C0, 0x77);
  ports.write(0x3C0, 0x11);
  ports.read(0x3DA);
  ports.write(0x3C0, 0x10);
  EXPECT_EQ(ports.read(0x3C1), 0x77);
  // The CRTC's and the attribute controller's are the adapter's, which its mode switch loads.
  EXPECT_EQ(video.attribute_register(0x10), 0x77);
  video.set_mode(machine::graphics_mode);
  ports.load_mode_registers(machine::graphics_mode);
  ports.write(0x3C4, 4);
  EXPECT_EQ(ports.read(0x3C5), 0x0E);
  ports.write(0x3D4, 0x13);
  EXPECT_EQ(ports.read(0x3D5), 0x28);
  ports.write(0x3D4, machine::crtc::cursor_location_low);
  ports.write(0x3D5, 0x42);
  EXPECT_EQ(video.crtc_register(machine::crtc::cursor_location_low), 0x42);
}

TEST(InputStatus, RetraceComesSeventyTimesASecondForTwoOf449Lines) {
  int retraces = 0;
  int line_ends = 0;
  uint64_t retrace_nanoseconds = 0;
  uint64_t time = 0;
  uint8_t status = machine::input_status(0);
  while (time < 1'000'000'000) {
    uint64_t next = machine::next_input_status_change(time);
    ASSERT_GT(next, time);
    // Nothing changes before the change it names.
    ASSERT_EQ(machine::input_status((time + next) / 2), status);
    uint8_t after = machine::input_status(next);
    ASSERT_NE(after, status);
    if (status & 0x08) retrace_nanoseconds += next - time;
    if ((after & 0x08) && !(status & 0x08)) ++retraces;
    if ((after & 0x01) && !(status & 0x01)) ++line_ends;
    time = next;
    status = after;
  }
  EXPECT_EQ(retraces, 70);
  // 400 shown lines a frame, the last of each running into the blanking.
  EXPECT_NEAR(line_ends, 70 * 400, 400);
  EXPECT_NEAR(static_cast<double>(retrace_nanoseconds) / retraces, 2 * 14'268'185.0 / 449, 1);
}

TEST(IoPorts, PortsNobodyAnswersReadFFAndTenAddressLinesAreDecoded) {
  machine::VideoAdapter video;
  machine::VgaPorts vga(video);
  machine::IoPorts ports;
  ports.attach(0x3C8, 0x3C9, vga);
  EXPECT_EQ(ports.read(0x300), 0xFF);
  ports.write(0x7C8, 3);
  EXPECT_EQ(ports.read(0x3C8), 3);
}

TEST(TimerChip, ChannelsTakeTheirCountsAndChannelTwoSoundsThroughPort61) {
  machine::Speaker speaker;
  machine::TimerChip timer(speaker);
  EXPECT_EQ(timer.interrupt_period(), 65536ull * 1'000'000'000 / machine::timer_input_hz);
  timer.write(0x43, 0x36);
  timer.write(0x40, 0x00);
  EXPECT_EQ(timer.interrupt_period(), 65536ull * 1'000'000'000 / machine::timer_input_hz);
  timer.write(0x40, 0x40);
  EXPECT_EQ(timer.interrupt_period(), 16384ull * 1'000'000'000 / machine::timer_input_hz);

  timer.write(0x43, 0xB6);
  timer.write(0x42, 2711 & 0xFF);
  timer.write(0x42, 2711 >> 8);
  EXPECT_EQ(speaker.frequency(), 0);
  timer.write(0x61, 0x01);
  EXPECT_EQ(speaker.frequency(), 0);
  timer.write(0x61, 0x03);
  EXPECT_EQ(speaker.frequency(), 440);
  EXPECT_EQ(timer.read(0x61) & 0x03, 0x03);
  timer.write(0x61, 0x00);
  EXPECT_EQ(speaker.frequency(), 0);

  // A latched count stays while the emulated time passes, and is read low byte first.
  timer.write(0x43, 0x00);
  machine::count_cycles(66000);
  unsigned low = timer.read(0x40);
  unsigned high = timer.read(0x40);
  unsigned latched = low | high << 8;
  EXPECT_EQ(latched, 16384u);
  machine::count_cycles(66);
  low = timer.read(0x40);
  high = timer.read(0x40);
  EXPECT_LT(low | high << 8, latched);
}

// A mouse and its driver as a program finds them after the reset, in mode 13h
// unless a case switches to text mode.
struct ResetMouse {
  machine::VideoAdapter video;
  machine::Keyboard keyboard;
  machine::Mouse mouse{video, keyboard};
  ResetMouse() {
    video.set_mode(machine::graphics_mode | 0x80);
    mouse.reset();
  }
};

TEST(Mouse, KeepsThePlaceWithinTheLimitsAndGivesTextModesCells) {
  ResetMouse pc;
  EXPECT_EQ(pc.mouse.status().x, 320);
  EXPECT_EQ(pc.mouse.status().y, 100);
  EXPECT_FALSE(pc.video.pointer().shown);
  struct Case {
    const char* what;
    void (*act)(machine::Mouse& mouse);
    uint16_t x, y;
  };
  const Case cases[] = {
      {"a place past the screen's edges", [](machine::Mouse& mouse) { mouse.move_to(700, -5); }, 639, 0},
      {"limits given the wrong way round", [](machine::Mouse& mouse) { mouse.set_horizontal_limits(100, 50); }, 100, 0},
      {"a place set outside them", [](machine::Mouse& mouse) { mouse.set_position(10, 150); }, 50, 150},
      {"the person's pointer within them", [](machine::Mouse& mouse) { mouse.move_to(77, 20); }, 77, 20},
      {"vertical limits", [](machine::Mouse& mouse) { mouse.set_vertical_limits(30, 40); }, 77, 30},
  };
  for (const Case& c : cases) {
    c.act(pc.mouse);
    EXPECT_EQ(pc.mouse.status().x, c.x) << c.what;
    EXPECT_EQ(pc.mouse.status().y, c.y) << c.what;
    EXPECT_EQ(pc.video.pointer().x, c.x) << c.what;
    EXPECT_EQ(pc.video.pointer().y, c.y) << c.what;
  }
  // In text mode the driver gives each cell's top left corner.
  pc.video.set_mode(machine::text_mode | 0x80);
  pc.mouse.reset();
  pc.mouse.move_to(203, 77);
  EXPECT_EQ(pc.mouse.status().x, 200);
  EXPECT_EQ(pc.mouse.status().y, 72);
}

TEST(Mouse, ShowsThePointerOnceShownOnceMoreThanHidden) {
  ResetMouse pc;
  const struct {
    bool show;
    bool shown;
  } steps[] = {{true, true}, {true, true}, {false, false}, {false, false}, {true, false}, {true, true}};
  for (size_t step = 0; step < std::size(steps); ++step) {
    if (steps[step].show) {
      pc.mouse.show_pointer();
    } else {
      pc.mouse.hide_pointer();
    }
    EXPECT_EQ(pc.video.pointer().shown, steps[step].shown) << "step " << step;
  }
  pc.mouse.reset();
  EXPECT_FALSE(pc.video.pointer().shown);
}

TEST(Mouse, CountsMickeysPressesAndReleases) {
  ResetMouse pc;
  // Eight mickeys to eight dots across, sixteen down, whatever the limits hold the pointer to.
  pc.mouse.set_horizontal_limits(320, 320);
  pc.mouse.move_to(330, 95);
  pc.mouse.move_to(300, 99);
  machine::Mouse::Motion motion = pc.mouse.take_motion();
  EXPECT_EQ(motion.horizontal, -20);
  EXPECT_EQ(motion.vertical, -2);
  motion = pc.mouse.take_motion();
  EXPECT_EQ(motion.horizontal, 0);
  EXPECT_EQ(motion.vertical, 0);

  pc.mouse.press(machine::MouseButton::left);
  pc.mouse.press(machine::MouseButton::left);
  pc.mouse.move_to(300, 50);
  pc.mouse.release(machine::MouseButton::left);
  pc.mouse.press(machine::MouseButton::left);
  pc.mouse.press(machine::MouseButton::right);
  machine::Mouse::ButtonCount presses = pc.mouse.take_presses(machine::MouseButton::left);
  EXPECT_EQ(presses.buttons, 3);
  EXPECT_EQ(presses.count, 2);
  EXPECT_EQ(presses.x, 320);
  EXPECT_EQ(presses.y, 50);
  presses = pc.mouse.take_presses(machine::MouseButton::left);
  EXPECT_EQ(presses.count, 0);
  EXPECT_EQ(presses.y, 50);
  machine::Mouse::ButtonCount releases = pc.mouse.take_releases(machine::MouseButton::left);
  EXPECT_EQ(releases.count, 1);
  EXPECT_EQ(releases.y, 50);
  EXPECT_EQ(pc.mouse.take_releases(machine::MouseButton::right).count, 0);
}

TEST(Mouse, KeepsTheEventsOfTheHandlersConditionsAndMergesMovesPastSixtyFour) {
  ResetMouse pc;
  pc.mouse.move_to(10, 10);
  pc.mouse.press(machine::MouseButton::left);
  EXPECT_FALSE(pc.mouse.take_event());
  EXPECT_FALSE(machine::mouse_events_waiting());

  pc.mouse.set_event_conditions(0x04 | 0x08);
  pc.mouse.move_to(20, 10);
  pc.mouse.release(machine::MouseButton::left);
  pc.mouse.press(machine::MouseButton::right);
  EXPECT_TRUE(machine::mouse_events_waiting());
  // A program waiting for a key wakes for them.
  EXPECT_EQ(pc.keyboard.wait_and_take(), std::nullopt);
  std::optional<machine::MouseEvent> event = pc.mouse.take_event();
  ASSERT_TRUE(event);
  EXPECT_EQ(event->conditions, 0x04);
  EXPECT_EQ(event->buttons, 0);
  EXPECT_EQ(event->x, 20);
  event = pc.mouse.take_event();
  ASSERT_TRUE(event);
  EXPECT_EQ(event->conditions, 0x08);
  EXPECT_EQ(event->buttons, 2);
  EXPECT_FALSE(pc.mouse.take_event());
  EXPECT_FALSE(machine::mouse_events_waiting());

  pc.mouse.set_event_conditions(0x01);
  for (int step = 1; step <= 100; ++step) pc.mouse.move_to(20 + step, 10 + step);
  int events = 0, across = 0, down = 0;
  while (std::optional<machine::MouseEvent> move = pc.mouse.take_event()) {
    ++events;
    across += move->horizontal_mickeys;
    down += move->vertical_mickeys;
    if (events == 1) {
      EXPECT_EQ(move->x, 21);
    }
    if (!machine::mouse_events_waiting()) {
      EXPECT_EQ(move->y, 110);
    }
  }
  EXPECT_EQ(events, 64);
  EXPECT_EQ(across, 100);
  EXPECT_EQ(down, 200);
}
