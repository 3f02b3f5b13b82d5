#include "settings/key_script.h"

#include <cctype>
#include <charconv>
#include <stdexcept>
#include <string>
#include <utility>

#include "dos/host.h"
#include "machine/machine.h"
#include "picture/dump.h"
#include "picture/shot.h"
#include "settings/settings.h"

namespace platform {
namespace {

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

std::string describe(std::string_view setting, std::string_view problem, std::string_view token, size_t number,
                     size_t column) {
  return std::string(setting) + ": " + std::string(problem) + " " + platform::quoted(token) + " (token " +
         std::to_string(number) + ", column " + std::to_string(column) + ")";
}

// A whole decimal number that fits, and nothing else.
bool read_number(std::string_view text, uint32_t& number) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// A file token's write, traced by the token's name, which its error names too.
template <typename Write>
void write_file(const ScriptToken& token, const char* name, const Write& write) {
  dos::trace("%s %s", name, printable(token.path).c_str());
  try {
    write();
  } catch (const std::runtime_error& error) {
    throw std::runtime_error(std::string("cannot write the ") + name + " " + platform::quoted(token.path) + ": " +
                             error.what());
  }
}

}  // namespace

struct TokenReading {
  std::string_view setting;
  std::string_view text;
  // The token's word is text from start to end; its number counts from 1.
  size_t start = 0;
  size_t end = 0;
  size_t number = 0;
  // What follows the colon, for a kind that takes an argument.
  std::string_view argument;

  std::string_view word() const { return text.substr(start, end - start); }
  SettingError fail(std::string_view problem) const { return fail_at(problem, word(), start + 1); }
  SettingError fail_at(std::string_view problem, std::string_view shown, size_t column) const {
    return SettingError(describe(setting, problem, shown, number, column));
  }
};

namespace {

bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

size_t word_end(std::string_view text, size_t from) {
  while (from < text.size() && !is_space(text[from])) ++from;
  return from;
}

// A single comma is the comma key; otherwise commas join keys typed together.
void read_keys(TokenReading& reading, ScriptToken& token) {
  std::string_view word = reading.word();
  size_t key_start = 0;
  while (key_start <= word.size()) {
    size_t comma = word.size() == 1 ? std::string_view::npos : word.find(',', key_start);
    size_t key_end = comma == std::string_view::npos ? word.size() : comma;
    std::string_view name = word.substr(key_start, key_end - key_start);
    machine::KeyPress key;
    if (name.empty()) throw reading.fail("empty key name in");
    if (!machine::look_up_key(name, key)) {
      throw reading.fail_at("unknown key name", name, reading.start + 1 + key_start);
    }
    token.keys.push_back(key);
    key_start = key_end + 1;
  }
}

void read_idle(TokenReading& reading, ScriptToken& token) {
  token.kind = ScriptToken::Kind::idle;
  if (!read_number(reading.argument, token.idle_count)) {
    throw reading.fail("idle wants a count of asks, as in idle:10, not");
  }
}

void read_wait(TokenReading& reading, ScriptToken& token) {
  token.kind = ScriptToken::Kind::wait;
  if (!read_number(reading.argument, token.wait_ms)) {
    throw reading.fail("wait wants a number of milliseconds, as in wait:500, not");
  }
}

// As a PC types a character with Alt held and its code keyed on the keypad.
void read_alt(TokenReading& reading, ScriptToken& token) {
  uint32_t code = 0;
  if (!read_number(reading.argument, code) || code > 255) {
    throw reading.fail("alt wants a character code from 0 to 255, as in alt:130, not");
  }
  token.keys.push_back({machine::Keystroke{static_cast<uint8_t>(code), 0}});
}

// The path after the colon; one in double quotes runs to the next quote, blanks and all.
template <ScriptToken::Kind kind>
void read_path(TokenReading& reading, ScriptToken& token) {
  token.kind = kind;
  std::string_view path = reading.argument;
  if (path.starts_with('"')) {
    size_t opening = static_cast<size_t>(path.data() - reading.text.data());
    size_t closing = reading.text.find('"', opening + 1);
    if (closing == std::string_view::npos) {
      reading.end = reading.text.size();
      throw reading.fail("no closing quote in");
    }
    reading.end = word_end(reading.text, closing + 1);
    if (reading.end != closing + 1) throw reading.fail("nothing may follow the closing quote in");
    path = reading.text.substr(opening + 1, closing - opening - 1);
  }
  if (path.empty()) throw reading.fail("a file path must follow the colon in");
  token.path = std::string(path);
}

void read_stop(TokenReading&, ScriptToken& token) { token.kind = ScriptToken::Kind::stop; }

void read_mouse(TokenReading& reading, ScriptToken& token) {
  token.kind = ScriptToken::Kind::mouse_move;
  std::string_view place = reading.argument;
  size_t comma = place.find(',');
  uint32_t x = 0, y = 0;
  if (comma == std::string_view::npos || !read_number(place.substr(0, comma), x) ||
      !read_number(place.substr(comma + 1), y) || x >= machine::mouse_width || y >= machine::mouse_height) {
    throw reading.fail("mouse wants a place from 0,0 to 639,199, as in mouse:320,100, not");
  }
  token.mouse_x = static_cast<int>(x);
  token.mouse_y = static_cast<int>(y);
}

// press:left and the like: a mouse button pressed or released.
template <ScriptToken::Kind kind>
void read_button(TokenReading& reading, ScriptToken& token) {
  token.kind = kind;
  if (equal_ignoring_case(reading.argument, "left")) {
    token.button = machine::MouseButton::left;
  } else if (equal_ignoring_case(reading.argument, "right")) {
    token.button = machine::MouseButton::right;
  } else {
    std::string name = kind == ScriptToken::Kind::mouse_press ? "press" : "release";
    throw reading.fail(name + " wants a mouse button, left or right, as in " + name + ":left, not");
  }
}

constexpr ScriptTokenEntry token_entries[] = {
    {"", false, "KEY, or KEY,KEY,...",
     "a key, or keys typed together: esc enter space tab backspace up down left right home end pgup pgdn "
     "insert delete f1...f12 ctrl-a...ctrl-z ctrl-break, or one printable character; grey-up grey-down "
     "grey-left grey-right grey-home grey-end grey-pgup grey-pgdn grey-insert grey-delete grey-enter "
     "grey-slash: a 101-key keyboard's own keys",
     "down,esc", read_keys},
    {"idle", true, "idle:N", "answers N asks with no key", "idle:10", read_idle},
    {"alt", true, "alt:N", "types character N", "alt:130", read_alt},
    {"wait", true, "wait:N", "lets N milliseconds pass", "wait:500", read_wait},
    {"shot", true, "shot:FILE", "writes a PNG of the screen", "shot:\"a shot.png\"",
     read_path<ScriptToken::Kind::shot>},
    {"dump", true, "dump:FILE", "writes the video memory and DAC", "dump:\"a.dump\"",
     read_path<ScriptToken::Kind::dump>},
    {"text", true, "text:FILE", "writes the text cells", "text:\"a.text\"", read_path<ScriptToken::Kind::text>},
    {"record", true, "record:FILE", "records a GIF until stop", "record:\"a.gif\"",
     read_path<ScriptToken::Kind::record>},
    {"stop", false, "stop", "finishes the recording", "stop", read_stop},
    {"mouse", true, "mouse:X,Y", "moves the mouse (0-639 across, 0-199 down)", "mouse:320,100", read_mouse},
    {"press", true, "press:left, press:right", "presses a mouse button", "press:left",
     read_button<ScriptToken::Kind::mouse_press>},
    {"release", true, "release:left, release:right", "lets a mouse button go", "release:right",
     read_button<ScriptToken::Kind::mouse_release>},
};

// The kind a word is of: name:argument, a kind's whole name, or else keys.
const ScriptTokenEntry& entry_for(TokenReading& reading) {
  std::string_view word = reading.word();
  size_t colon = word.find(':');
  if (colon != std::string_view::npos && word.size() > 1) {
    reading.argument = word.substr(colon + 1);
    for (const ScriptTokenEntry& entry : token_entries) {
      if (entry.takes_argument && equal_ignoring_case(word.substr(0, colon), entry.name)) return entry;
    }
    throw reading.fail("unknown kind of token");
  }
  for (const ScriptTokenEntry& entry : token_entries) {
    if (!entry.takes_argument && equal_ignoring_case(word, entry.name)) return entry;
  }
  return token_entries[0];
}
static_assert(token_entries[0].name.empty(), "words of no other kind are keys");

}  // namespace

std::span<const ScriptTokenEntry> script_token_entries() { return token_entries; }

std::vector<ScriptToken> parse_key_script(std::string_view setting, std::string_view text) {
  std::vector<ScriptToken> tokens;
  TokenReading reading;
  reading.setting = setting;
  reading.text = text;
  for (size_t position = 0;; position = reading.end) {
    while (position < text.size() && is_space(text[position])) ++position;
    if (position == text.size()) break;
    reading.start = position;
    reading.end = word_end(text, position);
    ++reading.number;
    ScriptToken token;
    token.number = reading.number;
    token.column = position + 1;
    entry_for(reading).read(reading, token);
    tokens.push_back(std::move(token));
  }
  return tokens;
}

void KeyScriptReader::load(std::vector<ScriptToken> tokens, ScriptRecorder* recorder) {
  tokens_ = std::move(tokens);
  recorder_ = recorder;
  next_ = 0;
  idle_left_ = 0;
  mouse_read_since_key_ask_ = true;
  keys_asked_since_mouse_read_ = true;
}

void KeyScriptReader::do_tokens_on_the_way(machine::Machine& pc) {
  for (; next_ < tokens_.size(); ++next_) {
    const ScriptToken& token = tokens_[next_];
    switch (token.kind) {
      case ScriptToken::Kind::shot:
        write_file(token, "shot", [&] { picture::write_shot(token.path, pc.video); });
        break;
      case ScriptToken::Kind::dump:
        write_file(token, "dump", [&] { picture::write_dump(token.path, picture::capture_dump(pc.video)); });
        break;
      case ScriptToken::Kind::text:
        write_file(token, "text", [&] { picture::write_text_cells(token.path, picture::capture_text_cells()); });
        break;
      case ScriptToken::Kind::record:
        dos::trace("record %s", printable(token.path).c_str());
        if (recorder_) recorder_->start(token.path);
        break;
      case ScriptToken::Kind::stop:
        dos::trace("stop");
        if (recorder_) recorder_->stop();
        break;
      case ScriptToken::Kind::wait:
        dos::trace("wait %u", token.wait_ms);
        pc.clock.wait_ms(token.wait_ms);
        break;
      case ScriptToken::Kind::idle:
      case ScriptToken::Kind::keys:
      case ScriptToken::Kind::mouse_move:
      case ScriptToken::Kind::mouse_press:
      case ScriptToken::Kind::mouse_release:
        return;
    }
  }
}

void KeyScriptReader::move_mouse(const ScriptToken& token, machine::Machine& pc) const {
  if (token.kind == ScriptToken::Kind::mouse_move) {
    pc.mouse.move_to(token.mouse_x, token.mouse_y);
  } else if (token.kind == ScriptToken::Kind::mouse_press) {
    pc.mouse.press(token.button);
  } else {
    pc.mouse.release(token.button);
  }
}

namespace {

bool is_mouse_token(const ScriptToken& token) {
  return token.kind == ScriptToken::Kind::mouse_move || token.kind == ScriptToken::Kind::mouse_press ||
         token.kind == ScriptToken::Kind::mouse_release;
}

bool is_step(const ScriptToken& token) {
  return token.kind == ScriptToken::Kind::keys || token.kind == ScriptToken::Kind::idle || is_mouse_token(token);
}

}  // namespace

const ScriptToken* KeyScriptReader::next_step() const {
  for (size_t index = next_; index < tokens_.size(); ++index) {
    if (is_step(tokens_[index])) return &tokens_[index];
  }
  return nullptr;
}

KeyScriptReader::Answer KeyScriptReader::answer_ask(bool asker_waits, machine::Machine& pc) {
  bool mouse_is_read = std::exchange(mouse_read_since_key_ask_, false);
  keys_asked_since_mouse_read_ = true;
  if (asker_waits) idle_left_ = 0;
  if (idle_left_ > 0) {
    --idle_left_;
    return Answer::no_key;
  }
  for (;;) {
    // A mouse token, and what comes before it, is left for the program's next read of the mouse.
    const ScriptToken* step = next_step();
    if (step && is_mouse_token(*step) && !asker_waits && mouse_is_read) return Answer::no_key;
    do_tokens_on_the_way(pc);
    if (!step) return Answer::ran_out;
    ++next_;
    if (is_mouse_token(*step)) {
      move_mouse(*step, pc);
      return asker_waits ? Answer::moved : Answer::no_key;
    }
    if (step->kind == ScriptToken::Kind::keys) {
      machine::type_keys(step->keys, pc.keyboard);
      return Answer::typed;
    }
    if (asker_waits || step->idle_count == 0) continue;
    idle_left_ = step->idle_count - 1;
    return Answer::no_key;
  }
}

KeyScriptReader::Answer KeyScriptReader::answer_mouse_read(machine::Machine& pc) {
  bool keys_are_asked = std::exchange(keys_asked_since_mouse_read_, false);
  mouse_read_since_key_ask_ = true;
  if (idle_left_ > 0) {
    if (!keys_are_asked) --idle_left_;
    return Answer::no_key;
  }
  for (;;) {
    // A key or an idle, and what comes before it, is left for the program's next ask of the keyboard.
    const ScriptToken* step = next_step();
    if (step && !is_mouse_token(*step) && keys_are_asked) return Answer::no_key;
    do_tokens_on_the_way(pc);
    if (!step) return Answer::ran_out;
    ++next_;
    if (is_mouse_token(*step)) {
      move_mouse(*step, pc);
      return Answer::moved;
    }
    if (step->kind == ScriptToken::Kind::keys) {
      machine::type_keys(step->keys, pc.keyboard);
      return Answer::typed;
    }
    if (step->idle_count == 0) continue;
    idle_left_ = step->idle_count - 1;
    return Answer::no_key;
  }
}

}  // namespace platform
