#pragma once

#include <string_view>
#include <vector>

#include "machine/keyboard.h"

namespace machine {

// One key pressed by a person or a script: a keystroke for the buffer, or Ctrl-Break.
struct KeyPress {
  Keystroke keystroke;
  bool is_break = false;
  friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

// The key a name stands for (esc, up, f1, grey-up, ctrl-c, ctrl-break…, in any case) or a
// single printable character, with the scan codes of a US keyboard. False for
// names of no key.
bool look_up_key(std::string_view name, KeyPress& key);

// Types the keys in order, as a person typing them together would; a full
// buffer drops a keystroke, as a PC's does.
void type_keys(const std::vector<KeyPress>& keys, Keyboard& keyboard);

}  // namespace machine
