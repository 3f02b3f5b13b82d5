#include "support/key_presses.h"

using machine::KeyPress;

KeyPress keystroke(uint8_t character, uint8_t scan) { return {machine::Keystroke{character, scan}}; }

std::string describe(const std::vector<KeyPress>& keys) {
  std::string text;
  for (const KeyPress& key : keys) {
    text += key.is_break ? std::string(" break")
                         : " {" + std::to_string(key.keystroke.character) + "," + std::to_string(key.keystroke.scan) + "}";
  }
  return text.empty() ? " nothing" : text;
}
