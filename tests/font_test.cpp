// The video BIOS's character fonts: facts about their glyphs that a wrong source,
// a wrong code page mapping or a misdrawn line would break.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iterator>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "machine/font.h"

namespace {

struct Font {
  std::string name;
  std::span<const uint8_t> table;
  int rows;

  uint8_t row(int character, int y) const { return table[character * rows + y]; }
  uint8_t top(int character) const { return row(character, 0); }
  uint8_t bottom(int character) const { return row(character, rows - 1); }
  // The dots of one column, top row in bit 0.
  uint32_t column(int character, int x) const {
    uint32_t dots = 0;
    for (int y = 0; y < rows; ++y) dots |= static_cast<uint32_t>(row(character, y) >> (7 - x) & 1) << y;
    return dots;
  }
  int dots(int character) const {
    int count = 0;
    for (int y = 0; y < rows; ++y) count += std::popcount(row(character, y));
    return count;
  }
  bool same_glyph(int first, int second) const {
    for (int y = 0; y < rows; ++y) {
      if (row(first, y) != row(second, y)) return false;
    }
    return true;
  }
};

// Names the font in a failure's message.
void PrintTo(const Font& font, std::ostream* out) { *out << font.name; }

class FontTest : public testing::TestWithParam<Font> {};

const Font fonts[] = {{"font_8x8", machine::font_8x8, 8},
                      {"font_8x14", machine::font_8x14, 14},
                      {"font_8x16", machine::font_8x16, 16}};

INSTANTIATE_TEST_SUITE_P(EachFont, FontTest, testing::ValuesIn(fonts),
                         [](const testing::TestParamInfo<Font>& info) { return info.param.name; });

constexpr uint8_t blank_characters[] = {0x00, 0x20, 0xFF};

TEST_P(FontTest, OnlyNulSpaceAndNoBreakSpaceAreBlank) {
  const Font& font = GetParam();
  for (int character = 0; character < 256; ++character) {
    bool blank = std::find(std::begin(blank_characters), std::end(blank_characters), character) !=
                 std::end(blank_characters);
    EXPECT_EQ(font.dots(character) == 0, blank) << "character " << std::hex << character;
  }
}

TEST_P(FontTest, BlocksFillTheirPartOfTheCell) {
  const Font& font = GetParam();
  for (int y = 0; y < font.rows; ++y) {
    bool lower = y >= font.rows / 2;
    EXPECT_EQ(font.row(0xDB, y), 0xFF) << "full block, row " << y;
    EXPECT_EQ(font.row(0xDC, y), lower ? 0xFF : 0x00) << "lower half, row " << y;
    EXPECT_EQ(font.row(0xDF, y), lower ? 0x00 : 0xFF) << "upper half, row " << y;
    EXPECT_EQ(font.row(0xDD, y), 0xF0) << "left half, row " << y;
    EXPECT_EQ(font.row(0xDE, y), 0x0F) << "right half, row " << y;
  }
}

// Light, medium and dark shading: ever more dots, in a pattern that repeats within
// four rows and four columns, so that neighbouring cells carry it on without a seam.
TEST_P(FontTest, ShadesDarkenAndRepeatAcrossCells) {
  const Font& font = GetParam();
  const int cell_dots = 8 * font.rows;
  EXPECT_GT(font.dots(0xB0), 0);
  EXPECT_LT(font.dots(0xB0), font.dots(0xB1));
  EXPECT_LT(font.dots(0xB1), font.dots(0xB2));
  EXPECT_LT(font.dots(0xB2), cell_dots);
  for (int shade = 0xB0; shade <= 0xB2; ++shade) {
    for (int y = 0; y < font.rows; ++y) {
      uint8_t bits = font.row(shade, y);
      EXPECT_EQ(bits, font.row(shade, (y + 4) % font.rows)) << "shade " << std::hex << shade << ", row " << y;
      EXPECT_EQ(bits, std::rotr(bits, 4)) << "shade " << std::hex << shade << ", row " << y;
    }
  }
}

// The line drawing characters by their arms: 0 none, 1 single, 2 double.
struct Lines {
  uint8_t character;
  int up, down, left, right;
};

constexpr Lines line_drawing[] = {
    {0xB3, 1, 1, 0, 0}, {0xB4, 1, 1, 1, 0}, {0xB5, 1, 1, 2, 0}, {0xB6, 2, 2, 1, 0}, {0xB7, 0, 2, 1, 0},
    {0xB8, 0, 1, 2, 0}, {0xB9, 2, 2, 2, 0}, {0xBA, 2, 2, 0, 0}, {0xBB, 0, 2, 2, 0}, {0xBC, 2, 0, 2, 0},
    {0xBD, 2, 0, 1, 0}, {0xBE, 1, 0, 2, 0}, {0xBF, 0, 1, 1, 0}, {0xC0, 1, 0, 0, 1}, {0xC1, 1, 0, 1, 1},
    {0xC2, 0, 1, 1, 1}, {0xC3, 1, 1, 0, 1}, {0xC4, 0, 0, 1, 1}, {0xC5, 1, 1, 1, 1}, {0xC6, 1, 1, 0, 2},
    {0xC7, 2, 2, 0, 1}, {0xC8, 2, 0, 0, 2}, {0xC9, 0, 2, 0, 2}, {0xCA, 2, 0, 2, 2}, {0xCB, 0, 2, 2, 2},
    {0xCC, 2, 2, 0, 2}, {0xCD, 0, 0, 2, 2}, {0xCE, 2, 2, 2, 2}, {0xCF, 1, 0, 2, 2}, {0xD0, 2, 0, 1, 1},
    {0xD1, 0, 1, 2, 2}, {0xD2, 0, 2, 1, 1}, {0xD3, 2, 0, 0, 1}, {0xD4, 1, 0, 0, 2}, {0xD5, 0, 1, 0, 2},
    {0xD6, 0, 2, 0, 1}, {0xD7, 2, 2, 1, 1}, {0xD8, 1, 1, 2, 2}, {0xD9, 1, 0, 1, 0}, {0xDA, 0, 1, 0, 1},
};

// Each arm meets the cell's edge where the straight lines │ ║ ─ ═ do, and an edge
// with no arm is empty: so every pair of neighbours that should join does.
TEST_P(FontTest, LineDrawingMeetsTheEdgesWhereItsNeighboursDo) {
  const Font& font = GetParam();
  const uint8_t vertical_at[] = {0, font.top(0xB3), font.top(0xBA)};
  const uint32_t horizontal_at[] = {0, font.column(0xC4, 0), font.column(0xCD, 0)};
  EXPECT_EQ(std::popcount(vertical_at[1]), 1);
  EXPECT_EQ(std::popcount(vertical_at[2]), 2);
  EXPECT_EQ(std::popcount(horizontal_at[1]), 1);
  EXPECT_EQ(std::popcount(horizontal_at[2]), 2);
  for (const Lines& lines : line_drawing) {
    int character = lines.character;
    SCOPED_TRACE(testing::Message() << "character " << std::hex << character);
    EXPECT_EQ(font.top(character), vertical_at[lines.up]);
    EXPECT_EQ(font.bottom(character), vertical_at[lines.down]);
    EXPECT_EQ(font.column(character, 0), horizontal_at[lines.left]);
    EXPECT_EQ(font.column(character, 7), horizontal_at[lines.right]);
  }
}

// Letters, digits and the accented and Greek letters each look like no other.
TEST_P(FontTest, LettersDifferFromEachOther) {
  const Font& font = GetParam();
  std::vector<int> letters;
  for (int character = '0'; character <= '9'; ++character) letters.push_back(character);
  for (int character = 'A'; character <= 'Z'; ++character) letters.push_back(character);
  for (int character = 'a'; character <= 'z'; ++character) letters.push_back(character);
  for (int character = 0x80; character <= 0xA5; ++character) letters.push_back(character);
  for (int character = 0xE0; character <= 0xEE; ++character) letters.push_back(character);
  for (size_t first = 0; first < letters.size(); ++first) {
    for (size_t second = first + 1; second < letters.size(); ++second) {
      EXPECT_FALSE(font.same_glyph(letters[first], letters[second]))
          << std::hex << letters[first] << " and " << letters[second] << " look the same";
    }
  }
}

struct NinthDot {
  uint8_t character;
  uint8_t row_bits;
  bool shown;
};

TEST(GlyphColumn9, RepeatsTheEighthDotOnlyForLineDrawing) {
  constexpr NinthDot cases[] = {
      {0xC0, 0x01, true},  {0xC4, 0xFF, true},  {0xDB, 0xFF, true},  {0xDF, 0x01, true},
      {0xC4, 0xFE, false}, {0xBF, 0xFF, false}, {0xE0, 0xFF, false}, {0xB1, 0x55, false},
      {0x41, 0x01, false}, {0x00, 0xFF, false},
  };
  for (const NinthDot& dot : cases) {
    EXPECT_EQ(machine::glyph_column_9(dot.character, dot.row_bits), dot.shown)
        << "character " << std::hex << int{dot.character} << ", row " << int{dot.row_bits};
  }
}

// In text mode every horizontal line reaches the ninth column and so the next cell.
TEST(GlyphColumn9, CarriesTextModeLinesIntoTheNextCell) {
  for (const Lines& lines : line_drawing) {
    for (int y = 0; y < 16; ++y) {
      uint8_t bits = machine::font_8x16[lines.character * 16 + y];
      EXPECT_EQ(machine::glyph_column_9(lines.character, bits), (bits & 1) != 0)
          << "character " << std::hex << int{lines.character} << ", row " << std::dec << y;
    }
  }
}

}  // namespace
