#include "support/text_screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "machine/font.h"

namespace {

constexpr uint32_t standard_colours[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                           0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                           0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

void put(Cells& cells, int row, int column, uint8_t character, uint8_t attribute) {
  cells[(row * 80 + column) * 2] = character;
  cells[(row * 80 + column) * 2 + 1] = attribute;
}

void put_hex(Cells& cells, int row, int column, unsigned value, int digits, uint8_t attribute) {
  char text[8];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  for (int digit = 0; digit < digits; ++digit) put(cells, row, column + digit, static_cast<uint8_t>(text[digit]), attribute);
}

}  // namespace

Cells read_cells(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  Cells cells{};
  if (bytes.size() != cells.size()) {
    ADD_FAILURE() << path << " holds " << bytes.size() << " bytes, not 4000 of cells";
    return cells;
  }
  std::copy(bytes.begin(), bytes.end(), cells.begin());
  return cells;
}

uint32_t attribute_colour(int colour) { return standard_colours[colour & 0x0F]; }

CellInk cell_ink(uint8_t attribute, const TextLook& look) {
  int foreground = attribute & 0x0F;
  int background = attribute >> 4;
  if (!look.blinking) return {foreground, background};
  background &= 0x07;
  bool hidden = attribute >= 0x80 && !look.blinking_characters_shown;
  return {hidden ? background : foreground, background};
}

std::vector<uint32_t> text_picture(const Cells& cells, const TextLook& look) {
  std::vector<uint32_t> picture(size_t(text_width) * text_height);
  for (int cell = 0; cell < 2000; ++cell) {
    uint8_t character = cells[cell * 2];
    uint8_t attribute = cells[cell * 2 + 1];
    CellInk colours = cell_ink(attribute, look);
    bool line_drawing = character >= 0xC0 && character <= 0xDF;
    for (int line = 0; line < 16; ++line) {
      uint8_t bits = machine::font_8x16[character * 16 + line];
      bool cursor = cell == look.cursor_cell && line >= look.first_line && line <= look.last_line;
      for (int dot = 0; dot < 9; ++dot) {
        bool lit = dot < 8 ? (bits >> (7 - dot) & 1) != 0 : line_drawing && (bits & 1) != 0;
        uint32_t colour = cursor ? attribute_colour(attribute & 0x0F) : attribute_colour(lit ? colours.ink : colours.paper);
        picture[size_t(cell / 80 * 16 + line) * text_width + cell % 80 * 9 + dot] = colour;
      }
    }
  }
  return picture;
}

Cells textscreen_cells(int stage) {
  Cells cells;
  for (size_t offset = 0; offset < cells.size(); offset += 2) {
    cells[offset] = ' ';
    cells[offset + 1] = 0x07;
  }
  const std::string title = "Text mode 3: attributes, characters, the cursor";
  for (int column = 0; column < 80; ++column) put(cells, 0, column, ' ', 0x1F);
  for (size_t index = 0; index < title.size(); ++index) put(cells, 0, 1 + int(index), uint8_t(title[index]), 0x1F);
  for (int attribute = 0; attribute < 256; ++attribute) {
    put_hex(cells, 2 + attribute / 16, 1 + attribute % 16 * 3, unsigned(attribute), 2, uint8_t(attribute));
  }
  for (int character = 0; character < 256; ++character) put(cells, 2 + character / 16, 56 + character % 16, uint8_t(character), 0x07);
  put(cells, 19, 56, 0xDA, 0x0E);
  for (int column = 57; column < 71; ++column) put(cells, 19, column, 0xC4, 0x0E);
  put(cells, 19, 71, 0xBF, 0x0E);
  put(cells, 24, 79, 0xFE, 0x4F);
  // The BIOS reads back the block cursor (CX 0007h) at row 21, column 70 (DX 1546h).
  if (stage >= 3) {
    put_hex(cells, 23, 1, 0x0007, 4, 0x0A);
    put_hex(cells, 23, 6, 0x1546, 4, 0x0A);
  }
  return cells;
}

TextLook textscreen_look(int stage, bool blinking_characters_shown, bool cursor_shown) {
  TextLook look;
  look.blinking = stage == 1 || stage == 4;
  look.blinking_characters_shown = blinking_characters_shown;
  if (!cursor_shown) return look;
  // The BIOS moves the underline (lines 6 and 7 of 8) and the block (0 to 7, to the bottom) onto the 16 lines.
  if (stage == 1) {
    look.cursor_cell = 20 * 80 + 10;
    look.first_line = 13;
    look.last_line = 14;
  } else if (stage == 3) {
    look.cursor_cell = 21 * 80 + 70;
    look.first_line = 0;
    look.last_line = 15;
  }
  return look;
}

std::string cells_difference(const Cells& actual, const Cells& expected) {
  int differing = 0;
  int first = -1;
  for (size_t offset = 0; offset < actual.size(); ++offset) {
    if (actual[offset] == expected[offset]) continue;
    if (first < 0) first = int(offset);
    ++differing;
  }
  if (differing == 0) return "";
  char where[160];
  std::snprintf(where, sizeof where, "%d bytes differ, the first the %s of row %d, column %d: %02X instead of %02X",
                differing, first % 2 ? "attribute" : "character", first / 160, first % 160 / 2, actual[first],
                expected[first]);
  return where;
}
