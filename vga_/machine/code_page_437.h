#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace machine {

// The Unicode character that looks as the PC's character does on the screen,
// the glyphs of the control codes (01h-1Fh, 7Fh) among them; a space for the
// blank ones (00h, 20h, FFh).
char32_t screen_character(uint8_t code);

// The character code of a Unicode character in the PC's character set (code page 437), or none.
std::optional<uint8_t> pc_character(char32_t character);

// The character that UTF-8 text starts with: how many bytes it takes, and its
// code point, none for bytes that are no UTF-8 (then the length is 1).
// Length 0 when the text ends inside the character.
struct Utf8Character {
  std::size_t length = 0;
  std::optional<char32_t> code_point;
};
Utf8Character first_utf8_character(std::string_view text);

// Appends a character of the Basic Multilingual Plane, every one the PC shows, in UTF-8.
void append_utf8(std::string& out, char32_t character);

}  // namespace machine
