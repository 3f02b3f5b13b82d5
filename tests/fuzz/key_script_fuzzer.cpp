// Fuzzes the key-script parser with any text a VGA_KEYS value can hold (it
// ends at a NUL byte). A rejected script gets one clear line; an accepted one
// has a token for every word (a quoted path keeping its blanks), and parses
// the same word by word and with its words joined by single spaces.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "settings/key_script.h"
#include "settings/settings.h"
#include "setting_message.h"

namespace {

bool same_tokens(const std::vector<platform::ScriptToken>& a, const std::vector<platform::ScriptToken>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t index = 0; index < a.size(); ++index) {
    if (a[index].kind != b[index].kind || a[index].keys != b[index].keys || a[index].idle_count != b[index].idle_count ||
        a[index].wait_ms != b[index].wait_ms || a[index].path != b[index].path || a[index].mouse_x != b[index].mouse_x ||
        a[index].mouse_y != b[index].mouse_y || a[index].button != b[index].button) {
      return false;
    }
  }
  return true;
}

// How many keys a keys token's word types: a lone comma is the comma key,
// otherwise commas join keys.
std::size_t keys_in(std::string_view word) {
  if (word == ",") return 1;
  std::size_t count = 1;
  for (char c : word) count += c == ',';
  return count;
}

std::string_view without_leading_zeros(std::string_view digits) {
  return digits.substr(std::min(digits.find_first_not_of('0'), digits.size() - 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  text = text.substr(0, text.find('\0'));
  std::vector<fuzz::Word> words = fuzz::words_of(text);
  std::vector<platform::ScriptToken> tokens;
  try {
    tokens = platform::parse_key_script("VGA_KEYS", text);
  } catch (const platform::SettingError& error) {
    fuzz::check_message(error.what(), "VGA_KEYS", text, true);
    return 0;
  }
  fuzz::require(tokens.size() == words.size(), "not one token per word", text);
  std::string joined;
  for (std::size_t index = 0; index < words.size(); ++index) {
    const platform::ScriptToken& token = tokens[index];
    std::string_view word = words[index].text;
    std::string_view argument = word.substr(word.find(':') + 1);
    switch (token.kind) {
      case platform::ScriptToken::Kind::keys:
        if (fuzz::names_kind(word, "alt")) {
          fuzz::require(token.keys.size() == 1 && std::to_string(token.keys[0].keystroke.character) ==
                                                      without_leading_zeros(argument) && token.keys[0].keystroke.scan == 0,
                        "a character code other than its word's", word);
        } else {
          fuzz::require(token.keys.size() == keys_in(word), "a group of another size than its word", word);
        }
        break;
      case platform::ScriptToken::Kind::idle:
        fuzz::require(std::to_string(token.idle_count) == without_leading_zeros(argument),
                      "an idle count other than its word's", word);
        break;
      case platform::ScriptToken::Kind::wait:
        fuzz::require(std::to_string(token.wait_ms) == without_leading_zeros(argument),
                      "a wait other than its word's", word);
        break;
      case platform::ScriptToken::Kind::shot:
      case platform::ScriptToken::Kind::dump:
      case platform::ScriptToken::Kind::text:
      case platform::ScriptToken::Kind::record:
        if (argument.starts_with('"')) argument = argument.substr(1, argument.size() - 2);
        fuzz::require(token.path == argument, "a path other than its word's", word);
        break;
      case platform::ScriptToken::Kind::stop:
        fuzz::require(word.size() == 4 && word.find(':') == std::string_view::npos, "a stop from another word", word);
        break;
      case platform::ScriptToken::Kind::mouse_move: {
        std::string_view x = argument.substr(0, argument.find(','));
        std::string_view y = argument.substr(argument.find(',') + 1);
        fuzz::require(fuzz::names_kind(word, "mouse") && std::to_string(token.mouse_x) == without_leading_zeros(x) &&
                          std::to_string(token.mouse_y) == without_leading_zeros(y) && token.mouse_x < 640 &&
                          token.mouse_y < 200,
                      "a place other than its word's", word);
        break;
      }
      case platform::ScriptToken::Kind::mouse_press:
      case platform::ScriptToken::Kind::mouse_release: {
        bool press = token.kind == platform::ScriptToken::Kind::mouse_press;
        bool right = token.button == machine::MouseButton::right;
        fuzz::require(fuzz::names_kind(word, press ? "press" : "release") &&
                          fuzz::same_letters(argument, right ? "right" : "left"),
                      "a button other than its word's", word);
        break;
      }
    }
    fuzz::require(same_tokens(platform::parse_key_script("VGA_KEYS", word), {token}), "a word parses otherwise alone",
                  word);
    joined += (index ? " " : "") + std::string(word);
  }
  fuzz::require(same_tokens(platform::parse_key_script("VGA_KEYS", joined), tokens),
                "the words joined by spaces parse otherwise", text);
  return 0;
}
