// The terminal display: its key decoding and painting, and the programs run in
// a terminal of tmux's, read back with their colours.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "picture/frame.h"
#include "display/host_controls.h"
#include "display/terminal/key_decoder.h"
#include "display/terminal/screen_painter.h"
#include "machine/code_page_437.h"
#include "machine/vga.h"
#include "support/eventually.h"
#include "support/guard_settings.h"
#include "support/key_presses.h"
#include "support/output_files.h"
#include "support/program_run.h"
#include "support/screen_model.h"
#include "support/text_screen.h"
#include "support/tmux.h"

namespace {

using display::terminal::KeyDecoder;
using machine::KeyPress;

using Clock = std::chrono::steady_clock;

}  // namespace

TEST(TerminalKeys, BytesBecomeThePcKeystrokes) {
  struct Case {
    std::string bytes;
    std::vector<KeyPress> keys;
    // What comes only once no more bytes arrive.
    std::vector<KeyPress> keys_after_the_wait = {};
    // Whether the decoder waits for more: a sequence or a character may go on.
    bool waits = !keys_after_the_wait.empty();
  };
  // The enhanced keyboard's codes: the grey keys have character E0h.
  const KeyPress up = keystroke(0xE0, 72), home = keystroke(0xE0, 71), end = keystroke(0xE0, 79),
                  f1 = keystroke(0, 59), f4 = keystroke(0, 62), f5 = keystroke(0, 63), esc = keystroke(27, 1),
                  alt_bracket = keystroke(0, 26);
  const Case cases[] = {
      {"aZ1 ~", {keystroke('a', 30), keystroke('Z', 44), keystroke('1', 2), keystroke(' ', 57), keystroke('~', 41)}},
      {"*+/.", {keystroke('*', 9), keystroke('+', 13), keystroke('/', 53), keystroke('.', 52)}},
      {"\r\t\b\x7f", {keystroke(13, 28), keystroke(9, 15), keystroke(8, 14), keystroke(8, 14)}},
      {"\x01\x03\n\x1a", {keystroke(1, 30), keystroke(3, 46), keystroke(10, 36), keystroke(26, 44)}},
      {std::string("\x1c\x1d\x00\x1e\x1f", 5),
       {ctrl_break, keystroke(29, 27), keystroke(0, 3), keystroke(30, 7), keystroke(31, 12)}},
      // xterm's normal and application cursor keys.
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {up, keystroke(0xE0, 80), keystroke(0xE0, 77), keystroke(0xE0, 75)}},
      {"\x1bOA\x1bOH\x1b[F\x1b[E\x1bOE", {up, home, end, keystroke(0, 76), keystroke(0, 76)}},
      // VT220 and Linux console editing keys, and rxvt's Home and End.
      {"\x1b[1~\x1b[7~\x1b[4~\x1b[8~", {home, home, end, end}},
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
       {keystroke(0xE0, 82), keystroke(0xE0, 83), keystroke(0xE0, 73), keystroke(0xE0, 81)}},
      // F1 to F5 as xterm, VT220 and the Linux console send them; F6, F10, F11, F12.
      {"\x1bOP\x1b[11~\x1b[[A\x1b[P", {f1, f1, f1, f1}},
      {"\x1bOS\x1b[14~\x1b[[D\x1b[15~\x1b[[E", {f4, f4, f4, f5, f5}},
      {"\x1b[17~\x1b[21~\x1b[23~\x1b[24~", {keystroke(0, 64), keystroke(0, 68), keystroke(0, 133), keystroke(0, 134)}},
      // xterm's modifiers: Shift, Ctrl and Alt give the enhanced keyboard's codes.
      {"\x1b[1;2P\x1b[1;5Q\x1b[1;3R\x1b[15;2~\x1b[24;5~\x1b[23;3~",
       {keystroke(0, 84), keystroke(0, 95), keystroke(0, 106), keystroke(0, 88), keystroke(0, 138), keystroke(0, 139)}},
      {"\x1b[1;5A\x1b[1;2H\x1b[3;3~\x1b[5;5~\x1b[2;5~\x1b[6;3~",
       {keystroke(0xE0, 141), home, keystroke(0, 163), keystroke(0xE0, 132), keystroke(0xE0, 146), keystroke(0, 161)}},
      // Ctrl counts before Shift, Alt (or Meta) before Ctrl; Shift+Tab is CSI Z.
      {"\x1b[1;6C\x1b[1;7B\x1b[1;9D\x1b[1;5E\x1b[Z",
       {keystroke(0xE0, 116), keystroke(0, 160), keystroke(0, 155), keystroke(0, 143), keystroke(0, 15)}},
      // Sequences of no PC key type nothing.
      {"\x1b[200~\x1b[99~\x1b[I\x1b[?1;2c\x1b[1;17A\x1b[2;5;1~\x1b[[Z", {}},
      // Numbers that would overflow, and sequences too long for a key, are one unknown key.
      {"\x1b[99999999999999999999~a\x1b[4294967299~b\x1b[1;4294967301Ac",
       {keystroke('a', 30), keystroke('b', 48), keystroke('c', 46)}},
      {"\x1b[" + std::string(40, '1') + "\r" + "\x1b[" + std::string(30, '2') + ";3~d",
       {keystroke(13, 28), keystroke('d', 32)}},
      // UTF-8 in the PC's character set; what it lacks, or no UTF-8 at all, types nothing.
      {"\xc3\xa9\xe2\x96\x88\xce\xb1\xe2\x82\xac\xff\xc3(",
       {keystroke(0x82, 0), keystroke(0xDB, 0), keystroke(0xE0, 0), keystroke('(', 10)}},
      {"a\xe2\x96", {keystroke('a', 30)}, {}, true},
      // Alt as an Esc before the key.
      {"\x1bx\x1bX\x1b" "1\x1b-\x1b=\x1b;",
       {keystroke(0, 45), keystroke(0, 45), keystroke(0, 120), keystroke(0, 130), keystroke(0, 131), keystroke(0, 39)}},
      {"\x1b\t\x1b\r\x1b\x7f\x1b \x1b\x01",
       {keystroke(0, 165), keystroke(0, 28), keystroke(0, 14), keystroke(' ', 57), keystroke(0, 30)}},
      // An Esc with nothing after it is the Esc key, and so is an Esc before another Esc.
      {"\x1b\x1b[A\x1b\x1b", {esc, up, esc}, {esc}},
      {"a\x1b", {keystroke('a', 30)}, {esc}},
      {"\x1b\x1c\x1b\xc3\xa9", {esc, ctrl_break, esc, keystroke(0x82, 0)}},
      // A sequence's start with nothing after it is Alt and the key of its second byte.
      {"\x1b[", {}, {alt_bracket}},
      {"\x1bO", {}, {keystroke(0, 24)}},
      {"\x1b[[", {}, {alt_bracket, keystroke('[', 26)}},
      {"\x1b[12", {}, {alt_bracket, keystroke('1', 2), keystroke('2', 3)}},
      {"\x1b[1\x1b[A", {alt_bracket, keystroke('1', 2), up}},
  };
  for (const Case& c : cases) {
    std::vector<KeyPress> all = c.keys;
    all.insert(all.end(), c.keys_after_the_wait.begin(), c.keys_after_the_wait.end());

    KeyDecoder at_once;
    std::vector<KeyPress> keys;
    at_once.feed(c.bytes, keys);
    EXPECT_EQ(keys, c.keys) << testing::PrintToString(c.bytes) << " gave" << describe(keys);
    EXPECT_EQ(at_once.waiting(), c.waits) << testing::PrintToString(c.bytes);
    keys.clear();
    at_once.finish(keys);
    EXPECT_EQ(keys, c.keys_after_the_wait) << testing::PrintToString(c.bytes) << " gave" << describe(keys);
    EXPECT_FALSE(at_once.waiting());

    // A terminal may hand a sequence over in pieces.
    KeyDecoder piece_by_piece;
    keys.clear();
    for (char byte : c.bytes) piece_by_piece.feed(std::string_view(&byte, 1), keys);
    piece_by_piece.finish(keys);
    EXPECT_EQ(keys, all) << testing::PrintToString(c.bytes) << " in pieces gave" << describe(keys);
  }
}

TEST(TerminalKeys, MouseReportsBecomeCellsAndButtons) {
  using Report = display::terminal::MouseReport;
  using Button = Report::Button;
  struct Case {
    std::string bytes;
    std::vector<Report> reports;
    std::vector<KeyPress> keys = {};
  };
  const Case cases[] = {
      // The left button pressed and released at column 10, row 5, which the report counts from 1.
      {"\x1b[<0;11;6M\x1b[<0;11;6m", {{10, 5, Button::left, true}, {10, 5, Button::left, false}}},
      // The right button; moves with a button held and with none; Shift and Ctrl held.
      {"\x1b[<2;1;1M\x1b[<34;2;1M\x1b[<35;3;1M\x1b[<22;80;25m",
       {{0, 0, Button::right, true}, {1, 0, Button::none, false}, {2, 0, Button::none, false},
        {79, 24, Button::right, false}}},
      // The middle button and the wheel are none of the PC mouse's, but their places count.
      {"\x1b[<1;5;5M\x1b[<64;6;6M", {{4, 4, Button::other, true}, {5, 5, Button::other, false}}},
      // Keys around a report; one without its place, or longer than a report is, types and reports nothing.
      {"a\x1b[<0;3;4Mb\x1b[<0;3Mc\x1b[<0;" + std::string(40, '1') + ";1Md",
       {{2, 3, Button::left, true}},
       {keystroke('a', 30), keystroke('b', 48), keystroke('c', 46), keystroke('d', 32)}},
  };
  for (const Case& c : cases) {
    for (bool in_pieces : {false, true}) {
      KeyDecoder decoder;
      std::vector<KeyPress> keys;
      if (in_pieces) {
        for (char byte : c.bytes) decoder.feed(std::string_view(&byte, 1), keys);
      } else {
        decoder.feed(c.bytes, keys);
      }
      decoder.finish(keys);
      std::vector<Report> reports;
      decoder.take_mouse_reports(reports);
      EXPECT_EQ(reports, c.reports) << testing::PrintToString(c.bytes) << (in_pieces ? " in pieces" : "");
      EXPECT_EQ(keys, c.keys) << testing::PrintToString(c.bytes) << " gave" << describe(keys);
      reports.clear();
      decoder.take_mouse_reports(reports);
      EXPECT_TRUE(reports.empty());
    }
  }
}

TEST(TerminalPainter, PaintsEveryCellOnceThenOnlyTheCellsThatChange) {
  using display::terminal::ColourDepth;
  for (ColourDepth depth : {ColourDepth::true_colour, ColourDepth::xterm_256}) {
    SCOPED_TRACE(depth == ColourDepth::true_colour ? "24-bit colour" : "256 colours");
    auto shown = [depth](const picture::RgbPicture& picture) {
      return depth == ColourDepth::true_colour ? picture : in_256_colours(picture);
    };
    // Every pixel a colour of its own, so that a cell's colours tell which pixels it shows.
    picture::RgbPicture picture;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) picture[y * 320 + x] = uint32_t(x) << 8 | uint32_t(y);
    }
    const Area area{8, 0, 64, 24};
    display::terminal::ScreenPainter painter({80, 24}, depth);

    std::string bytes;
    painter.paint(picture, "", bytes);
    ScreenModel screen(80, 24);
    screen.apply(bytes);
    EXPECT_EQ(picture_differences(screen, shown(picture), area), "");
    EXPECT_EQ(screen.written_cells(), 64 * 24);

    bytes.clear();
    painter.paint(picture, "", bytes);
    EXPECT_EQ(bytes, "");

    // The pixel that the upper half of the cell in row 5, column 10 of the picture shows.
    picture[source_row(10, area) * 320 + source_column(10, area)] = 0xABCDEF;
    bytes.clear();
    painter.paint(picture, "", bytes);
    screen.apply(bytes);
    EXPECT_EQ(picture_differences(screen, shown(picture), area), "");
    ScreenModel changes(80, 24);
    changes.apply(bytes);
    EXPECT_EQ(changes.written_cells(), 1);
    EXPECT_EQ(changes.halves(5, 18).first, shown(picture)[source_row(10, area) * 320 + source_column(10, area)]);
  }
}

TEST(TerminalPainter, TheNearestOf256IsTheNearestColour) {
  // Greys, whose ties between two greys are many, and colours all over the cube.
  std::vector<uint32_t> colours;
  for (uint32_t level = 0; level < 256; ++level) colours.push_back(level << 16 | level << 8 | level);
  for (uint32_t red = 0; red < 256; red += 17) {
    for (uint32_t green = 3; green < 256; green += 23) {
      for (uint32_t blue = 5; blue < 256; blue += 29) colours.push_back(red << 16 | green << 8 | blue);
    }
  }
  for (uint32_t colour : colours) {
    uint8_t index = display::terminal::nearest_xterm_colour(colour);
    EXPECT_GE(index, 16) << std::hex << colour;
    EXPECT_EQ(display::terminal::xterm_colour_value(index), xterm_colour(index)) << int(index);
    EXPECT_EQ(xterm_colour(index), nearest_of_256(colour)) << std::hex << colour;
  }
}

TEST(TerminalPainter, TheStatusLineTakesASpareRowOrTheBottomRowForAWhile) {
  using display::terminal::ColourDepth;
  picture::RgbPicture picture;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) picture[y * 320 + x] = uint32_t(x) << 8 | uint32_t(y);
  }
  const std::string status = "picshow \u2014 386 (33000 cycles/ms) \u2014 paused";
  struct Case {
    int columns, rows;
    Area area;
  };
  // A row to spare below the picture, and none.
  for (const Case& c : {Case{60, 30, Area{0, 4, 59, 22}}, Case{80, 24, Area{8, 0, 64, 24}}}) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    display::terminal::ScreenPainter painter({c.columns, c.rows}, ColourDepth::true_colour);
    bool spare = c.area.top + c.area.rows < c.rows;
    EXPECT_EQ(painter.has_spare_row(), spare);
    ScreenModel screen(c.columns, c.rows);
    std::string bytes;
    painter.paint(picture, status, bytes);
    screen.apply(bytes);
    EXPECT_EQ(screen.text(c.rows - 1), status);
    EXPECT_EQ(picture_differences(screen, picture, c.area, true), "");

    // Gone again: a spare row is left blank, the picture's row is painted again.
    bytes.clear();
    painter.paint(picture, "", bytes);
    screen.apply(bytes);
    EXPECT_EQ(picture_differences(screen, picture, c.area), "");
    if (spare) {
      EXPECT_EQ(screen.text(c.rows - 1), "");
    }
  }

  // A long line is cut at the terminal's width, a character a column: this one is 40 wide.
  display::terminal::ScreenPainter narrow({40, 12}, ColourDepth::true_colour);
  std::string bytes;
  narrow.paint(picture, status + status, bytes);
  ScreenModel screen(40, 12);
  screen.apply(bytes);
  EXPECT_EQ(screen.text(11), status);
}

TEST(TerminalPainter, PaintsTextAsCharactersThenOnlyWhatChangesWithTheCursorInPlace) {
  const Cells cells = textscreen_cells(1);
  TextLook look = textscreen_look(1);
  display::terminal::TextPainter painter({100, 30}, display::terminal::ColourDepth::true_colour);
  std::string bytes;
  painter.paint(*text_frame(cells, look), "", bytes);
  ScreenModel screen(100, 30);
  screen.apply(bytes);
  EXPECT_EQ(text_differences(screen, cells, look, 10, 2), "");
  // Control codes, line drawing, blocks and accents as the PC shows them.
  struct Glyph {
    int character;
    const char* shown;
  };
  for (const Glyph& glyph : {Glyph{0x01, "\u263A"}, Glyph{0x18, "\u2191"}, Glyph{0x7F, "\u2302"}, Glyph{0x81, "\u00FC"},
                             Glyph{0xC4, "\u2500"}, Glyph{0xDB, "\u2588"}, Glyph{0xE1, "\u00DF"}, Glyph{0xFF, " "}}) {
    EXPECT_EQ(screen.at(2 + 2 + glyph.character / 16, 10 + 56 + glyph.character % 16).glyph, glyph.shown) << glyph.character;
  }
  // The underline cursor at row 20, column 10, then shown.
  EXPECT_TRUE(bytes.ends_with("\x1b[23;21H\x1b[?25h")) << testing::PrintToString(bytes.substr(bytes.size() - 20));
  EXPECT_EQ(last_cursor_shape(bytes), "\x1b[3 q");

  bytes.clear();
  painter.paint(*text_frame(cells, look), "", bytes);
  EXPECT_EQ(bytes, "");

  // A changed cell is sent alone, and the cursor put back.
  Cells changed = cells;
  changed[(5 * 80 + 60) * 2] = 0x03;
  bytes.clear();
  painter.paint(*text_frame(changed, look), "", bytes);
  screen.apply(bytes);
  ScreenModel changes(100, 30);
  changes.apply(bytes);
  EXPECT_EQ(changes.written_cells(), 1);
  EXPECT_EQ(changes.at(7, 70).glyph, "\u2665");
  EXPECT_TRUE(bytes.ends_with("\x1b[23;21H")) << testing::PrintToString(bytes);

  // The blinking characters' hidden half blanks the two digits of each
  // attribute from 80h on whose foreground is not its background already.
  int blinking_glyphs = 0;
  for (int attribute = 0x80; attribute < 0x100; ++attribute) {
    if ((attribute & 0x0F) != (attribute >> 4 & 0x07)) blinking_glyphs += 2;
  }
  look.blinking_characters_shown = false;
  bytes.clear();
  painter.paint(*text_frame(changed, look), "", bytes);
  ScreenModel blinked(100, 30);
  blinked.apply(bytes);
  EXPECT_EQ(blinked.written_cells(), blinking_glyphs);
  screen.apply(bytes);
  EXPECT_EQ(text_differences(screen, changed, look, 10, 2), "");

  // A block of 15 lines, then no cursor.
  look.cursor_cell = 1999;
  look.first_line = 0;
  look.last_line = 14;
  bytes.clear();
  painter.paint(*text_frame(changed, look), "", bytes);
  EXPECT_EQ(bytes, "\x1b[1 q\x1b[27;90H");
  look.cursor_cell = -1;
  bytes.clear();
  painter.paint(*text_frame(changed, look), "", bytes);
  EXPECT_EQ(bytes, "\x1b[?25l");

  // Too small a terminal gets the line that asks for 80 × 25.
  display::terminal::TextPainter small_painter({79, 25}, display::terminal::ColourDepth::true_colour);
  bytes.clear();
  small_painter.paint(*text_frame(cells, look), "", bytes);
  ScreenModel small(79, 25);
  small.apply(bytes);
  EXPECT_EQ(small.text(0), "Terminal too small: enlarge to 80x25");
  for (int row = 1; row < 25; ++row) EXPECT_EQ(small.text(row), "") << row;
}

TEST(TerminalDisplay, ShowsTextModeAsCharactersInTheirColoursWithTheCursorInPlace) {
  PaneRun run("textscreen", {});
  Tmux tmux(100, 30, run);
  std::string output = run.path("output");
  tmux.tmux("pipe-pane -O -t test 'cat > " + output + "'");
  // Rows below the text leave the last one to the status line.
  auto shows = [&](int stage, const TextLook& look, int left, int top) {
    std::string differences;
    bool shown = eventually([&] {
      ScreenModel screen = tmux.screen();
      bool status_line = top + 25 < screen.rows();
      differences = text_differences(screen, textscreen_cells(stage), look, left, top, status_line);
      std::string status = screen.text(screen.rows() - 1);
      if (status_line && status != "textscreen \u2014 max speed") {
        differences += "the status line is '" + status + "'\n";
      }
      return differences.empty();
    });
    EXPECT_TRUE(shown) << "stage " << stage << ":\n" << differences;
  };
  // The characters of attributes 80h-FFh blink; the underline stands at row 20, column 10.
  for (bool characters_shown : {true, false}) shows(1, textscreen_look(1, characters_shown), 10, 2);
  EXPECT_EQ(tmux.pane("#{cursor_x},#{cursor_y},#{cursor_flag}"), "20,22,1");
  // A new size paints everything again, the cursor's shape with it.
  tmux.resize(101, 30);
  EXPECT_TRUE(eventually([&] { return last_cursor_shape(file_contents(output)) == "\x1b[3 q"; }))
      << testing::PrintToString(last_cursor_shape(file_contents(output)));

  tmux.send_keys("x");
  shows(2, textscreen_look(2), 10, 2);
  EXPECT_TRUE(eventually([&] { return tmux.pane("#{cursor_flag}") == "0"; }));

  tmux.send_keys("x");
  shows(3, textscreen_look(3), 10, 2);
  EXPECT_EQ(tmux.pane("#{cursor_x},#{cursor_y},#{cursor_flag}"), "80,23,1");
  EXPECT_EQ(last_cursor_shape(file_contents(output)), "\x1b[1 q");

  // 80 × 25 is the least; below it a line asks for more, in the longest form that fits.
  for (auto [columns, message] : {std::pair{79, "Terminal too small: enlarge to 80x25"}, std::pair{30, "Too small: enlarge to 80x25"}}) {
    tmux.resize(columns, 25);
    EXPECT_TRUE(eventually([&] { return tmux.screen().text(0) == message; })) << tmux.screen().text(0);
  }
  tmux.resize(80, 25);
  shows(3, textscreen_look(3), 0, 0);
  EXPECT_EQ(tmux.pane("#{cursor_x},#{cursor_y},#{cursor_flag}"), "70,21,1");

  tmux.send_keys("x");
  tmux.send_keys("x");
  expect_terminal_given_back(tmux, run, "0");
}

TEST(TerminalDisplay, ShowsAConioMenuInItsColoursWithTheCursorAtThePrompt) {
  Cells menu = read_cells(std::string(GOLDEN_DIR) + "/menu.text");
  PaneRun run("menu", {});
  Tmux tmux(100, 30, run);
  // Blinking on: the note in red blinks; the underline stands after "Your choice: ".
  TextLook look;
  for (bool characters_shown : {true, false}) {
    look.blinking_characters_shown = characters_shown;
    std::string differences;
    EXPECT_TRUE(eventually([&] {
      differences = text_differences(tmux.screen(), menu, look, 10, 2, true);
      return differences.empty();
    })) << differences;
  }
  EXPECT_EQ(tmux.pane("#{cursor_x},#{cursor_y},#{cursor_flag}"), "42,18,1");
  // A program that leaves the mouse alone leaves it to the terminal.
  EXPECT_EQ(tmux.pane("#{mouse_any_flag},#{mouse_standard_flag}"), "0,0");
  // The choice echoed at the prompt; bright backgrounds instead of blinking.
  tmux.send_keys("2");
  look.blinking = false;
  look.blinking_characters_shown = true;
  std::string differences;
  EXPECT_TRUE(eventually([&] {
    differences = text_differences(tmux.screen(), menu, look, 10, 2, true);
    return differences.empty();
  })) << differences;
  tmux.send_keys("3");
  expect_terminal_given_back(tmux, run, "0");
}

// The clicks program in text mode: the terminal reports the mouse in xterm's
// SGR form while the program uses it.
TEST(TerminalDisplay, ReportsTheMouseToAProgramThatUsesIt) {
  PaneRun run("clicks", {});
  Tmux tmux(100, 30, run);
  ASSERT_TRUE(eventually([&] { return tmux.screen().text(2).find("Clicks: press in the box") != std::string::npos; }));
  ASSERT_TRUE(eventually([&] { return tmux.pane("#{mouse_any_flag},#{mouse_sgr_flag}") == "1,1"; }))
      << tmux.pane("#{mouse_any_flag},#{mouse_sgr_flag}");
  // A press and a release at terminal cell 30, 12: text mode's cell 20, 10 in the centred screen.
  tmux.send_keys("-H 1b 5b 3c 30 3b 33 31 3b 31 33 4d");
  tmux.send_keys("-H 1b 5b 3c 30 3b 33 31 3b 31 33 6d");
  EXPECT_TRUE(eventually([&] { return tmux.screen().at(12, 30).glyph == "L"; })) << tmux.screen().text(12);
  // The handler's calls logged in the window at the right, from text mode's row 3.
  EXPECT_TRUE(eventually([&] {
    ScreenModel screen = tmux.screen();
    return screen.text(5).ends_with("02 1 at 160, 80") && screen.text(6).ends_with("04 0 at 160, 80");
  })) << tmux.screen().text(5) << "\n" << tmux.screen().text(6);
  // The pointer, an inverted cell, where the mouse was last.
  ScreenModel screen = tmux.screen();
  EXPECT_EQ(screen.at(12, 31).background, attribute_colour(0x01));
  tmux.send_keys("x x x");
  expect_terminal_given_back(tmux, run, "0");
}

TEST(TerminalDisplay, EveryWayOutStopsTheMouseReports) {
  const WayOut ways_out[] = {
      {"the program's end", "x x x", 0, "0"},
      {"Ctrl-C", "C-c", 0, "130"},
      {"SIGTERM", "", SIGTERM, "143"},
      {"SIGSEGV", "", SIGSEGV, "139"},
  };
  for (const WayOut& way_out : ways_out) {
    SCOPED_TRACE(way_out.name);
    PaneRun run("clicks", {});
    Tmux tmux(80, 25, run);
    ASSERT_TRUE(eventually([&] { return tmux.pane("#{mouse_any_flag},#{mouse_sgr_flag}") == "1,1"; }));
    ASSERT_NO_FATAL_FAILURE(take(way_out, tmux, run));
    expect_terminal_given_back(tmux, run, way_out.status);
    EXPECT_EQ(tmux.pane("#{mouse_any_flag},#{mouse_sgr_flag},#{mouse_standard_flag}"), "0,0,0");
  }
  // A stop gives the terminal back without them; continuing asks for them again.
  PaneRun run("clicks", {}, PaneRun::Shell::job_control);
  Tmux tmux(80, 25, run);
  ASSERT_TRUE(eventually([&] { return tmux.pane("#{mouse_any_flag},#{mouse_sgr_flag}") == "1,1"; }));
  ASSERT_EQ(kill(run.program(), SIGTSTP), 0);
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(run.path("modes.stopped")); })) << "no stop";
  EXPECT_EQ(tmux.pane("#{mouse_any_flag},#{mouse_sgr_flag}"), "0,0");
  std::ofstream(run.path("continue")).close();
  EXPECT_TRUE(eventually([&] { return tmux.pane("#{mouse_any_flag},#{mouse_sgr_flag}") == "1,1"; }));
  tmux.send_keys("x x x");
  expect_terminal_given_back(tmux, run, "0");
}

TEST(TerminalDisplay, ShowsThePictureTheKeysMakeAtEverySizeAndGivesTheTerminalBack) {
  // The script starts the frame loop and writes a dump at the wait after Esc;
  // the keys in between are the person's.
  std::string final_dump = scratch_path("final.dump");
  PaneRun run("picshow", {{"VGA_KEYS", "a idle:4000000000 dump:" + final_dump}});
  // No VGA_DISPLAY and no graphical session: the terminal is the display.
  Tmux tmux(120, 40, run);
  ASSERT_TRUE(eventually([&] { return shows_colours_off_the_grey(tmux); })) << "no picture in the pane";

  tmux.send_keys("Down c Escape");
  ASSERT_TRUE(eventually([&] { return file_contents(final_dump).size() == 65536 + 768 + 1; }))
      << "no dump after the keys";
  Dump dump = read_dump(final_dump);
  std::string headless_dump = scratch_path("headless.dump");
  ProgramRun headless = run_program("picshow", "a down c esc dump:" + headless_dump + " x");
  ASSERT_EQ(headless.status, 0) << headless.error_output;
  EXPECT_TRUE(dump.window == read_dump(headless_dump).window) << "the keys did not do what they do headless";

  picture::RgbPicture picture = picture_of(dump);
  struct Size {
    int columns, rows;
    std::optional<Area> area;
    // Instead of the picture: the whole line that asks for room, in a form that fits.
    std::string message = "";
    // What a spare row below the picture shows.
    std::string status = "";
  };
  // As tall as fits, then as wide as fits, leaving rows to spare for the
  // status line; then too small for a picture, and narrower than the line's
  // longer forms.
  const Size sizes[] = {
      {120, 40, Area{6, 0, 107, 40}},
      {38, 20, std::nullopt, "Terminal too small: enlarge to 40x12"},
      {30, 10, std::nullopt, "Too small: enlarge to 40x12"},
      {16, 8, std::nullopt, "Enlarge to 40x12"},
      {12, 5, std::nullopt, "40x12"},
      {60, 30, Area{0, 4, 59, 22}, "", "picshow \u2014 max speed"},
  };
  for (const Size& size : sizes) {
    tmux.resize(size.columns, size.rows);
    std::string differences;
    bool shown = eventually([&] {
      ScreenModel screen = tmux.screen();
      if (screen.columns() != size.columns || screen.rows() != size.rows) return false;
      if (size.area) {
        differences = picture_differences(screen, picture, *size.area, !size.status.empty());
        if (screen.text(size.rows - 1) != size.status) differences += "the status line is '" + screen.text(size.rows - 1) + "'";
      } else {
        differences.clear();
        if (screen.text(0) != size.message) differences = "the first line is '" + screen.text(0) + "'";
        for (int row = 1; row < screen.rows(); ++row) {
          if (!screen.text(row).empty()) differences += "row " + std::to_string(row) + " is not empty";
        }
      }
      return differences.empty();
    });
    EXPECT_TRUE(shown) << size.columns << "x" << size.rows << ":\n" << differences;
  }

  tmux.send_keys("Enter");
  expect_terminal_given_back(tmux, run, "0");
}

// As a full-screen terminal program does: a stop sent from outside (a
// person's Ctrl-Z is the program's key 26) gives the terminal back to the
// shell, and continuing takes it again with the picture drawn anew.
TEST(TerminalDisplay, AStopGivesTheTerminalBackAndContinuingTakesItAgain) {
  std::string after_escape = scratch_path("after-escape.dump");
  PaneRun run("picshow", {{"VGA_DISPLAY", "terminal"}, {"VGA_KEYS", picshow_until_escape(after_escape)}},
              PaneRun::Shell::job_control);
  Tmux tmux(80, 24, run);
  ASSERT_TRUE(eventually([&] { return shows_colours_off_the_grey(tmux); })) << "no picture in the pane";
  ASSERT_EQ(kill(run.program(), SIGTSTP), 0);
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(run.path("modes.stopped")); })) << "no stop";
  EXPECT_EQ(file_contents(run.path("modes.stopped")), file_contents(run.path("modes.before")));
  EXPECT_EQ(tmux.pane("#{alternate_on}"), "0");
  EXPECT_EQ(tmux.pane("#{cursor_flag}"), "1");

  std::ofstream(run.path("continue")).close();
  EXPECT_TRUE(eventually([&] {
    return tmux.pane("#{alternate_on}") == "1" && tmux.pane("#{cursor_flag}") == "0" &&
           shows_colours_off_the_grey(tmux);
  })) << "the terminal was not taken again";
  end_picshow(tmux, after_escape);
  expect_terminal_given_back(tmux, run, "0");
}

// With VGA_DISPLAY not set, a window system that does not answer (a stale
// DISPLAY over SSH or in tmux) leaves the run to the terminal.
TEST(TerminalDisplay, AWindowThatCannotOpenUnaskedGivesWayWithOneLine) {
  std::string after_escape = scratch_path("after-escape.dump");
  // Without the flash guard, whose notice would follow on standard error.
  PaneRun run("picshow", {{"DISPLAY", ":4711"}, {"VGA_KEYS", picshow_until_escape(after_escape)},
                          {"VGA_FLASH_GUARD", "off"}});
  Tmux tmux(250, 30, run);
  ASSERT_TRUE(eventually([&] { return shows_colours_off_the_grey(tmux); })) << "no picture in the pane";
  end_picshow(tmux, after_escape);
  expect_terminal_given_back(tmux, run, "0");
  ScreenModel screen = tmux.screen();
  EXPECT_TRUE(screen.text(1).starts_with(
      "VGA_DISPLAY: not set, and the window display cannot open (no window system answers at DISPLAY=:4711 ("))
      << screen.text(1);
  EXPECT_TRUE(screen.text(1).ends_with("); using the terminal display")) << screen.text(1);
  EXPECT_EQ(screen.text(2), "");
}

TEST(TerminalDisplay, EveryWayOutGivesTheTerminalBack) {
  // A break typed, the quit key, a signal that ends the process, a crash signal.
  const WayOut ways_out[] = {
      {"Ctrl-C", "C-c", 0, "130"},
      {"Ctrl-] q", "C-] q", 0, "0"},
      {"SIGTERM", "", SIGTERM, "143"},
      {"SIGSEGV", "", SIGSEGV, "139"},
  };
  for (const WayOut& way_out : ways_out) {
    SCOPED_TRACE(way_out.name);
    PaneRun run("picshow", {{"VGA_DISPLAY", "terminal"}, {"VGA_KEYS", "a"}});
    Tmux tmux(80, 24, run);
    ASSERT_TRUE(eventually([&] { return shows_colours_off_the_grey(tmux); })) << "no picture in the pane";
    ASSERT_NO_FATAL_FAILURE(take(way_out, tmux, run));
    expect_terminal_given_back(tmux, run, way_out.status);
  }
}

TEST(TerminalDisplay, ADisplayedRunLeavesTheShellAsItFoundItUnlessACopyIsAskedFor) {
  // The terminal display draws on standard output, so a copy of what the
  // program writes to its console, when asked for, waits there until the
  // display has given it back.
  struct Case {
    const char* copy;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", {"before the program", ""}},
      {"on", {"before the program", "Hello from DOS", "1994-1-31 7:6:40", "2 mouse buttons", "y", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.copy);
    PaneRun run("dosfunc", {{"VGA_DISPLAY", "terminal"}, {"VGA_KEYS", "y"}, {"VGA_TIME", "760000000"}, {"TZ", "UTC"},
                            {"VGA_CONSOLE_COPY", c.copy}});
    Tmux tmux(80, 24, run);
    ASSERT_TRUE(eventually([&] { return run.ended(); })) << "the program did not end";
    EXPECT_EQ(run.status(), "3\n");
    EXPECT_EQ(file_contents(run.path("modes.after")), file_contents(run.path("modes.before")));
    ScreenModel screen = tmux.screen();
    for (size_t row = 0; row < c.lines.size(); ++row) EXPECT_EQ(screen.text(static_cast<int>(row)), c.lines[row]);
  }
}

TEST(TerminalDisplay, AHeadlessCopyToATerminalShowsCodePage437AsTheScreenDoes) {
  // The menu's frame is drawn in code page 437's line characters, which a
  // UTF-8 terminal shows only as their Unicode forms.
  PaneRun run("menu", {{"VGA_DISPLAY", "none"}, {"VGA_KEYS", "3"}});
  Tmux tmux(80, 24, run);
  ASSERT_TRUE(eventually([&] { return run.ended(); })) << "the program did not end";
  EXPECT_EQ(run.status(), "0\n");
  // The pane's first row after the shell's line holds the copy's first 80 bytes, checked in as the program wrote them.
  std::string copy = file_contents(std::string(GOLDEN_DIR) + "/menu.out").substr(0, 80);
  std::string shown;
  for (char byte : copy) shown += utf8(machine::screen_character(static_cast<uint8_t>(byte)));
  EXPECT_NE(shown.find("MENU.C  -  a menu of the time\u2554\u2550\u2550"), std::string::npos) << shown;
  EXPECT_EQ(tmux.screen().text(1), shown);
}

TEST(TerminalDisplay, PauseHoldsTheProgramAndItsPictureUntilResumed) {
  std::string trace = scratch_path("trace");
  // Without the flash guard, which would hold some of the picture's changes back.
  PaneRun run("picshow", {{"VGA_KEYS", "a"}, {"VGA_TRACE", trace}, {"VGA_FLASH_GUARD", "off"}});
  // No row to spare: the status line shows for a while over the picture's bottom row.
  Tmux tmux(80, 30, run);
  ASSERT_TRUE(eventually([&] { return shows_colours_off_the_grey(tmux); })) << "no picture in the pane";
  const std::string dash = " \u2014 ";
  tmux.send_keys("C-] -");
  EXPECT_TRUE(eventually([&] {
    return tmux.screen().text(29) == "picshow" + dash + "486 (66000 cycles/ms)" + dash + "flash guard off";
  }));

  tmux.send_keys("C-] p");
  const std::string paused = "picshow" + dash + "486 (66000 cycles/ms)" + dash + "paused" + dash + "flash guard off";
  EXPECT_TRUE(eventually([&] { return tmux.screen().text(29) == paused; })) << tmux.screen().text(29);
  // The program's thread writes the line as it stops, and the trace up to it.
  ASSERT_TRUE(eventually([&] { return !file_lines(trace).empty() && file_lines(trace).back() == "pause"; }));
  std::vector<std::string> until_the_pause = file_lines(trace);
  EXPECT_EQ(lines_starting(until_the_pause, "speed"), (std::vector<std::string>{"speed 66000"}));

  // picshow's palette bursts change the picture many times a second; paused, it stays.
  std::string before = tmux.tmux("capture-pane -p -e -t test");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(tmux.tmux("capture-pane -p -e -t test") == before) << "the picture changed during the pause";
  // The status line goes after a while and the picture's row comes back.
  EXPECT_TRUE(eventually([&] { return tmux.screen().text(29) != paused; }));

  tmux.send_keys("C-] p");
  before = tmux.tmux("capture-pane -p -e -t test");
  EXPECT_TRUE(eventually([&] { return tmux.tmux("capture-pane -p -e -t test") != before; }))
      << "the picture did not change again after the pause";
  tmux.send_keys("C-] q");
  expect_terminal_given_back(tmux, run, "0");
  std::vector<std::string> lines = file_lines(trace);
  ASSERT_GT(lines.size(), until_the_pause.size());
  EXPECT_TRUE(std::equal(until_the_pause.begin(), until_the_pause.end(), lines.begin()));
  EXPECT_EQ(lines[until_the_pause.size()], "resume") << "an operation during the pause";
}

TEST(TerminalDisplay, ADosProgramSpinningInItsOwnCodePausesAndCtrlRightBracketQEndsIt) {
  std::string trace = scratch_path("trace");
  PaneRun run("spin", {{"VGA_TRACE", trace}});
  Tmux tmux(80, 24, run);
  ASSERT_TRUE(eventually([&] { return shows_colours_off_the_grey(tmux); })) << "no picture in the pane";
  // Its loop calls nothing: only the looks that tools/dos-cc's pass puts in it stop it.
  tmux.send_keys("C-] p");
  ASSERT_TRUE(eventually([&] { return !file_lines(trace).empty() && file_lines(trace).back() == "pause"; }));
  tmux.send_keys("C-] p");
  ASSERT_TRUE(eventually([&] { return !file_lines(trace).empty() && file_lines(trace).back() == "resume"; }));
  tmux.send_keys("C-] q");
  expect_terminal_given_back(tmux, run, "0");
}

TEST(TerminalDisplay, HostKeysChangeTheSpeedMuteShootRecordAndPassThePrefixOn) {
  std::string trace = scratch_path("trace");
  std::string screenshot = scratch_path("facepair-1.png");
  std::string recording = scratch_path("facepair-1.gif");
  PaneRun run("facepair", {{"VGA_CPU", "386"}, {"VGA_TRACE", trace}});
  // A row to spare below the picture: the status line stays.
  Tmux tmux(60, 30, run);
  auto status_line_is = [&](const std::string& text) {
    bool shown = eventually([&] { return tmux.screen().text(29) == text; });
    EXPECT_TRUE(shown) << "the status line is '" << tmux.screen().text(29) << "', not '" << text << "'";
  };
  const std::string dash = " \u2014 ";
  // For a newcomer's first seconds the line says how to quit and how to see the keys.
  status_line_is(std::string("Ctrl-] q quit \u00b7 Ctrl-] ? keys") + dash + "facepair" + dash + "386 (33000 cycles");

  struct Step {
    std::string keys;
    std::string status;
  };
  const Step steps[] = {
      {"C-] -", "facepair" + dash + "286 (12000 cycles/ms)"},
      {"C-] -", "facepair" + dash + "8086 (4770 cycles/ms)"},
      {"C-] -", "facepair" + dash + "8086 (4770 cycles/ms)"},
      {"C-] +", "facepair" + dash + "286 (12000 cycles/ms)"},
      {"C-] = C-] + C-] +", "facepair" + dash + "max speed"},
      {"C-] m", "facepair" + dash + "max speed" + dash + "muted"},
      {"C-] x", display::terminal_host_key_help().substr(0, 60)},
      {"C-] -", "facepair" + dash + "486 (66000 cycles/ms)" + dash + "muted"},
      {"C-] ?", display::terminal_host_key_help().substr(0, 60)},
      {"C-] +", "facepair" + dash + "max speed" + dash + "muted"},
      {"C-] s", "screenshot: facepair-1.png"},
      {"C-] r", "recording: facepair-1.gif"},
      {"C-] R", "recording stopped: facepair-1.gif"},
      {"C-] M", "facepair" + dash + "max speed"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.keys);
    tmux.send_keys(step.keys);
    status_line_is(step.status);
  }
  EXPECT_TRUE(std::filesystem::exists(screenshot));
  EXPECT_EQ(file_contents(recording).substr(0, 6), "GIF89a");

  // Keys typed during a pause reach facepair's getch, which holds them until
  // the pause is over; the prefix twice is the key itself, for the program.
  tmux.send_keys("C-] p");
  status_line_is("facepair" + dash + "max speed" + dash + "paused");
  std::string before = tmux.tmux("capture-pane -p -e -t test");
  tmux.send_keys("C-] C-] Down");
  ASSERT_TRUE(eventually([&] { return !file_lines(trace).empty() && file_lines(trace).back() == "pause"; }));
  EXPECT_TRUE(lines_starting(file_lines(trace), "getch").empty());
  tmux.send_keys("C-] p");
  EXPECT_TRUE(eventually([&] { return tmux.tmux("capture-pane -p -e -t test") != before; }))
      << "the arrow did not move the face after the pause";
  tmux.send_keys("C-] q");
  expect_terminal_given_back(tmux, run, "0");
  std::vector<std::string> lines = file_lines(trace);
  auto pause = std::find(lines.begin(), lines.end(), "pause");
  ASSERT_NE(pause, lines.end());
  ASSERT_NE(pause + 1, lines.end());
  EXPECT_EQ(pause[1], "resume");
  std::vector<std::string> after(pause, lines.end());
  EXPECT_EQ(lines_starting(after, "getch"), (std::vector<std::string>{"getch 29", "getch 0", "getch 80"}));
}

TEST(TerminalDisplay, WithoutTrueColourTheTerminalShowsTheNearestOf256) {
  // picshow shows its picture and waits for a key; the script's dump comes at that wait.
  std::string start_dump = scratch_path("start.dump");
  PaneRun run("picshow", {{"VGA_KEYS", "dump:" + start_dump}, {"COLORTERM", ""}});
  Tmux tmux(120, 40, run);
  ASSERT_TRUE(eventually([&] { return file_contents(start_dump).size() == 65536 + 768 + 1; })) << "no dump";
  picture::RgbPicture picture = in_256_colours(picture_of(read_dump(start_dump)));
  std::string differences;
  EXPECT_TRUE(eventually([&] {
    differences = picture_differences(tmux.screen(), picture, Area{6, 0, 107, 40});
    return differences.empty();
  })) << differences;
  // No 24-bit colour was sent: every colour on the screen is one of the 256.
  std::string screen = tmux.tmux("capture-pane -p -e -t test");
  EXPECT_EQ(screen.find("38;2;"), std::string::npos);
  EXPECT_EQ(screen.find("48;2;"), std::string::npos);
  tmux.send_keys("C-] q");
  expect_terminal_given_back(tmux, run, "0");
}

TEST(TerminalDisplay, TheFlashGuardHoldsALargeStrobingSquareToThreeFlashesASecondAndLeavesASmallOneAlone) {
  // The tests' strobe in 80 x 30 cells, taken as 10 x 20 screen pixels each:
  // its 96 x 96 square covers over a quarter of a 10-degree field, its 12 x 12
  // one less; both strobe ten times a second.
  for (const GuardSetting& c : guard_settings) {
    SCOPED_TRACE(c.name);
    PaneRun run("strobe", c.settings);
    Tmux tmux(80, 30, run);
    const Area area{0, 0, 80, 30};
    // The cells showing the middles of the squares: their upper halves show picture rows 101.
    const int row = 15, large = 80 * area.columns / 320, small = 246 * area.columns / 320;
    ASSERT_EQ(source_row(2 * row, area), 101);
    ASSERT_TRUE(eventually([&] { return tmux.screen().halves(row, large).first.has_value(); }));
    // When each cell's upper half changed colour.
    std::vector<Clock::time_point> large_changes, small_changes;
    std::optional<uint32_t> large_colour = tmux.screen().halves(row, large).first;
    std::optional<uint32_t> small_colour = tmux.screen().halves(row, small).first;
    auto end = Clock::now() + std::chrono::seconds(3);
    while (Clock::now() < end) {
      ScreenModel screen = tmux.screen();
      Clock::time_point now = Clock::now();
      if (screen.halves(row, large).first != large_colour) large_changes.push_back(now);
      if (screen.halves(row, small).first != small_colour) small_changes.push_back(now);
      large_colour = screen.halves(row, large).first;
      small_colour = screen.halves(row, small).first;
    }
    // The most changes within a second, shorter by what a frame takes to reach a capture.
    auto most_in_a_second = [](const std::vector<Clock::time_point>& times) {
      size_t most = 0;
      for (size_t last = 0; last < times.size(); ++last) {
        size_t within = 0;
        for (size_t earlier = 0; earlier <= last; ++earlier) {
          within += times[last] - times[earlier] < std::chrono::milliseconds(1000 - 150);
        }
        most = std::max(most, within);
      }
      return most;
    };
    std::string measured = std::to_string(most_in_a_second(large_changes)) + " changes of the large square in a second, " +
                           std::to_string(most_in_a_second(small_changes)) + " of the small one";
    if (c.guarded) {
      EXPECT_LE(most_in_a_second(large_changes), 6u) << measured;
      EXPECT_GE(large_changes.size(), 4u) << measured;
    } else {
      EXPECT_GT(most_in_a_second(large_changes), 6u) << measured;
    }
    EXPECT_GT(most_in_a_second(small_changes), 6u) << measured;
    tmux.send_keys("x");
    EXPECT_TRUE(eventually([&] { return run.ended(); }));
  }
}

TEST(TerminalDisplay, TheFlashGuardSaysOnceThatItHoldsFramesBackAndTheKeySwitchesItOff) {
  PaneRun run("picshow", {{"VGA_KEYS", "a"}});
  Tmux tmux(80, 30, run);
  const std::string notice = display::flash_guard_notice("Ctrl-] f");
  EXPECT_TRUE(eventually([&] { return tmux.screen().text(29) == notice.substr(0, 80); })) << tmux.screen().text(29);
  tmux.send_keys("C-] f");
  EXPECT_TRUE(eventually([&] { return tmux.screen().text(29) == "picshow \u2014 max speed \u2014 flash guard off"; }))
      << tmux.screen().text(29);
  tmux.send_keys("C-] q");
  expect_terminal_given_back(tmux, run, "0");
  // Once the terminal is the user's again, the line comes on standard error.
  std::string shown = tmux.tmux("capture-pane -p -J -t test");
  EXPECT_EQ(shown.find(notice), shown.rfind(notice));
  EXPECT_NE(shown.find("before the program\n" + notice + "\n"), std::string::npos) << shown;
}
