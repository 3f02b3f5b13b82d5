#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machine/keyboard.h"

namespace platform {

// One key of a script: a keystroke for the buffer, or Ctrl-Break.
struct ScriptKey {
  machine::Keystroke keystroke;
  bool is_break = false;
  friend bool operator==(const ScriptKey&, const ScriptKey&) = default;
};

struct ScriptToken {
  enum class Kind { keys, idle, shot, dump };
  Kind kind = Kind::keys;
  // Typed together, in order.
  std::vector<ScriptKey> keys;
  uint32_t idle_count = 0;
  std::string path;
};

// The keystroke a key name or a single printable character stands for.
bool look_up_key(std::string_view name, ScriptKey& key);

// Types the keys in order, as a person typing them together would; a full
// buffer drops a keystroke, as a PC's does.
void type_keys(const std::vector<ScriptKey>& keys, machine::Keyboard& keyboard);

// Parses a key script; throws SettingError naming the token and its column.
std::vector<ScriptToken> parse_key_script(std::string_view setting, std::string_view text);

}  // namespace platform

namespace platform {

// Feeds a key script to the keyboard, a token at a time, when the program asks
// for a key and finds none.
class KeyScriptReader {
 public:
  enum class Answer { typed, no_key, ran_out };

  void load(std::vector<ScriptToken> tokens);
  // A getch, which waits, passes over what is left of an idle.
  Answer answer_ask(bool asker_waits, machine::Keyboard& keyboard);

 private:
  std::vector<ScriptToken> tokens_;
  size_t next_ = 0;
  uint32_t idle_left_ = 0;
};

}  // namespace platform
