#pragma once

#include <array>
#include <cstdint>

namespace machine {

// The video BIOS's character fonts, code page 437: a glyph's rows one byte each, top
// first, bit 7 the leftmost dot. tools/font/README.md says where they come from.

// Mode 13h's font, the one INT 10h AX 1130h points to.
inline constexpr std::array<uint8_t, 256 * 8> font_8x8 = {
#include "font_8x8.inc"
};

// Text mode's font, shown 9 dots wide (see glyph_column_9). Under the SIL Open Font
// License, as font_8x16_licence.txt beside this file says.
inline constexpr std::array<uint8_t, 256 * 16> font_8x16 = {
#include "font_8x16.inc"
};

// The EGA's text font, which the video ROM keeps for programs that ask for it
// (INT 10h AX 1130h BH 2). Under the same licence as the 8 × 16 font.
inline constexpr std::array<uint8_t, 256 * 14> font_8x14 = {
#include "font_8x14.inc"
};

// The ninth dot of a glyph's row in text mode: line drawing (C0h-DFh) repeats the
// eighth so that it joins the next cell; every other character leaves it blank.
constexpr bool glyph_column_9(uint8_t character, uint8_t row_bits) {
  return character >= 0xC0 && character <= 0xDF && (row_bits & 1) != 0;
}

}  // namespace machine
