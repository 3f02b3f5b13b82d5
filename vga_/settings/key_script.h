#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/keys.h"
#include "machine/mouse_button.h"

namespace machine {
struct Machine;
}

namespace platform {

struct ScriptToken {
  enum class Kind { keys, idle, wait, shot, dump, text, record, stop, mouse_move, mouse_press, mouse_release };
  Kind kind = Kind::keys;
  // Typed together, in order.
  std::vector<machine::KeyPress> keys;
  // Where the mouse moves to, in the driver's coordinates, and the button pressed or released.
  int mouse_x = 0;
  int mouse_y = 0;
  machine::MouseButton button = machine::MouseButton::left;
  uint32_t idle_count = 0;
  uint32_t wait_ms = 0;
  std::string path;
  // Where the token stands in the script, counted from 1, for messages.
  size_t number = 0;
  size_t column = 0;
};

// What a script's record and stop tokens act on: the run's recording. Neither
// returns when the recording cannot be written; the run ends with that.
class ScriptRecorder {
 public:
  virtual ~ScriptRecorder() = default;
  virtual void start(const std::string& path) = 0;
  virtual void stop() = 0;
};

// A token as it is read: the script, where the token stands and what follows its colon.
struct TokenReading;

// One kind of token, described once: how it is written, its line of help, and
// how it is read. --help and the fuzzers' dictionary read these too.
struct ScriptTokenEntry {
  // The name before the colon, or the whole word of a kind without an
  // argument; empty for keys, which any other word is.
  std::string_view name;
  bool takes_argument;
  // The forms --help shows, and a token the fuzzers splice in.
  std::string_view form;
  std::string_view help;
  std::string_view example;
  // Reads the token; throws SettingError naming the token and its column.
  void (*read)(TokenReading& reading, ScriptToken& token);
};

// Every kind of token, in the order of --help.
std::span<const ScriptTokenEntry> script_token_entries();

// Parses a key script; throws SettingError naming the token and its column.
std::vector<ScriptToken> parse_key_script(std::string_view setting, std::string_view text);

// Feeds a key script to the keyboard and the mouse, a token at a time, when
// the program asks for a key and finds none, or reads the mouse. Each ask
// takes one step: a key, an idle ask or a mouse token, the file, wait and
// recording tokens before it done on the way. A mouse token is meant for a
// read of the mouse, a key or an idle for an ask of the keyboard: a kbhit
// leaves a mouse token (and what comes before it), answering no key, and a
// read of the mouse leaves a key or an idle, when the program has made the
// other kind of ask since its last ask of this kind; otherwise the ask takes
// it. A getch takes the mouse tokens it meets, one an ask, for the program's
// event handler to see.
class KeyScriptReader {
 public:
  enum class Answer { typed, no_key, moved, ran_out };

  // What record and stop act on; without a recorder they are only traced.
  void load(std::vector<ScriptToken> tokens, ScriptRecorder* recorder = nullptr);
  // A getch, which waits, passes over what is left of an idle, and gets moved
  // for a mouse token, to ask again once its handler has seen it. Waits,
  // shots, dumps, text cells and recordings on the way are traced and done;
  // throws std::runtime_error naming the file when a shot, a dump or text
  // cells cannot be written.
  Answer answer_ask(bool asker_waits, machine::Machine& pc);
  // A read of the mouse: moved when the script moved it or pressed or released
  // a button, ran_out once the script has nothing left.
  Answer answer_mouse_read(machine::Machine& pc);

 private:
  // The next key, idle or mouse token, if any.
  const ScriptToken* next_step() const;
  // The file, recording and wait tokens from here to the next step.
  void do_tokens_on_the_way(machine::Machine& pc);
  // A mouse token's move, press or release.
  void move_mouse(const ScriptToken& token, machine::Machine& pc) const;

  std::vector<ScriptToken> tokens_;
  ScriptRecorder* recorder_ = nullptr;
  size_t next_ = 0;
  uint32_t idle_left_ = 0;
  // Taken for true at the start, so that the first ask of either kind leaves the other's token once.
  bool mouse_read_since_key_ask_ = true;
  bool keys_asked_since_mouse_read_ = true;
};

}  // namespace platform
