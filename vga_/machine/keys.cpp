#include "machine/keys.h"

#include <array>
#include <cctype>
#include <string>

#include "machine/pc_keyboard.h"

namespace machine {
namespace {

struct NamedKey {
  std::string_view name;
  uint8_t character;
  uint8_t scan;
};

constexpr std::array<NamedKey, 27> named_keys = {{
    {"esc", 27, 1},     {"enter", 13, 28},  {"space", 32, 57}, {"tab", 9, 15},     {"backspace", 8, 14},
    {"up", 0, 72},      {"down", 0, 80},    {"left", 0, 75},   {"right", 0, 77},   {"home", 0, 71},
    {"end", 0, 79},     {"pgup", 0, 73},    {"pgdn", 0, 81},   {"insert", 0, 82},  {"delete", 0, 83},
    {"f1", 0, 59},      {"f2", 0, 60},      {"f3", 0, 61},     {"f4", 0, 62},      {"f5", 0, 63},
    {"f6", 0, 64},      {"f7", 0, 65},      {"f8", 0, 66},     {"f9", 0, 67},      {"f10", 0, 68},
    {"f11", 0, 133},    {"f12", 0, 134},
}};

// The keys of a 101-key keyboard's own, by their keystrokes as its BIOS buffers
// them: the grey editing keys and arrows (character E0h) and the keypad's
// Enter and / (scan code E0h).
struct GreyKey {
  std::string_view name;
  PcKey key;
};

constexpr std::array<GreyKey, 12> grey_keys = {{
    {"grey-up", PcKey::up},         {"grey-down", PcKey::down},      {"grey-left", PcKey::left},
    {"grey-right", PcKey::right},   {"grey-home", PcKey::home},      {"grey-end", PcKey::end},
    {"grey-pgup", PcKey::page_up},  {"grey-pgdn", PcKey::page_down}, {"grey-insert", PcKey::insert},
    {"grey-delete", PcKey::delete_key}, {"grey-enter", PcKey::keypad_enter}, {"grey-slash", PcKey::keypad_divide},
}};

// The rows of a US keyboard and the scan code of each row's first key; shifted
// characters share the scan code of their key.
struct KeyRow {
  uint8_t first_scan;
  std::string_view plain;
  std::string_view shifted;
};
constexpr std::array<KeyRow, 4> key_rows = {{
    {2, "1234567890-=", "!@#$%^&*()_+"},
    {16, "qwertyuiop[]", "QWERTYUIOP{}"},
    {30, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {43, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
}};

// The scan codes of the letters, for Ctrl+letter.
uint8_t letter_scan(char letter) {
  for (const KeyRow& row : key_rows) {
    size_t position = row.plain.find(letter);
    if (position != std::string_view::npos) return static_cast<uint8_t>(row.first_scan + position);
  }
  return 0;
}

bool printable_key(char character, KeyPress& key) {
  if (character == ' ') {
    key.keystroke = {32, 57};
    return true;
  }
  for (const KeyRow& row : key_rows) {
    for (std::string_view characters : {row.plain, row.shifted}) {
      size_t position = characters.find(character);
      if (position != std::string_view::npos) {
        key.keystroke = {static_cast<uint8_t>(character), static_cast<uint8_t>(row.first_scan + position)};
        return true;
      }
    }
  }
  return false;
}

std::string lower_case(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

}  // namespace

bool look_up_key(std::string_view name, KeyPress& key) {
  key = {};
  if (name.size() == 1) return printable_key(name[0], key);
  std::string lower = lower_case(name);
  for (const NamedKey& named : named_keys) {
    if (lower == named.name) {
      key.keystroke = {named.character, named.scan};
      return true;
    }
  }
  for (const GreyKey& grey : grey_keys) {
    if (lower == grey.name) {
      key.keystroke = *bios_keystroke(grey.key, {});
      return true;
    }
  }
  if (lower == "ctrl-break") {
    key.is_break = true;
    return true;
  }
  if (lower.size() == 6 && lower.starts_with("ctrl-") && lower[5] >= 'a' && lower[5] <= 'z') {
    key.keystroke = {static_cast<uint8_t>(lower[5] - 'a' + 1), letter_scan(lower[5])};
    return true;
  }
  return false;
}

void type_keys(const std::vector<KeyPress>& keys, Keyboard& keyboard) {
  for (const KeyPress& key : keys) {
    if (key.is_break) {
      keyboard.press_break();
    } else {
      keyboard.type(key.keystroke);
    }
  }
}

}  // namespace machine
