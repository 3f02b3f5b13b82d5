#include "platform/key_script.h"

#include <array>
#include <cctype>
#include <charconv>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "dos/host.h"
#include "machine/machine.h"
#include "picture/dump.h"
#include "picture/shot.h"
#include "platform/settings.h"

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

// The tokens that write a file at the path after their colon.
std::optional<ScriptToken::Kind> file_token_kind(std::string_view name) {
  constexpr std::pair<std::string_view, ScriptToken::Kind> kinds[] = {{"shot", ScriptToken::Kind::shot},
                                                                      {"dump", ScriptToken::Kind::dump},
                                                                      {"text", ScriptToken::Kind::text},
                                                                      {"record", ScriptToken::Kind::record}};
  for (const auto& [kind_name, kind] : kinds) {
    if (equal_ignoring_case(name, kind_name)) return kind;
  }
  return std::nullopt;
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

std::vector<ScriptToken> parse_key_script(std::string_view setting, std::string_view text) {
  std::vector<ScriptToken> tokens;
  size_t position = 0;
  size_t number = 0;
  auto is_space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  auto word_end = [&](size_t from) {
    while (from < text.size() && !is_space(text[from])) ++from;
    return from;
  };
  while (true) {
    while (position < text.size() && is_space(text[position])) ++position;
    if (position == text.size()) break;
    size_t start = position;
    position = word_end(start);
    std::string_view word = text.substr(start, position - start);
    size_t column = start + 1;
    ++number;
    auto fail = [&](std::string_view problem) -> SettingError {
      return SettingError(describe(setting, problem, word, number, column));
    };

    ScriptToken token;
    token.number = number;
    token.column = column;
    size_t colon = word.find(':');
    std::string_view kind = word.substr(0, colon);
    if (colon != std::string_view::npos && word.size() > 1) {
      std::string_view argument = word.substr(colon + 1);
      if (equal_ignoring_case(kind, "idle")) {
        token.kind = ScriptToken::Kind::idle;
        if (!read_number(argument, token.idle_count)) throw fail("idle wants a count of asks, as in idle:10, not");
      } else if (equal_ignoring_case(kind, "wait")) {
        token.kind = ScriptToken::Kind::wait;
        if (!read_number(argument, token.wait_ms)) {
          throw fail("wait wants a number of milliseconds, as in wait:500, not");
        }
      } else if (equal_ignoring_case(kind, "alt")) {
        // As a PC types a character with Alt held and its code keyed on the keypad.
        uint32_t code = 0;
        if (!read_number(argument, code) || code > 255) {
          throw fail("alt wants a character code from 0 to 255, as in alt:130, not");
        }
        token.keys.push_back({machine::Keystroke{static_cast<uint8_t>(code), 0}});
      } else if (equal_ignoring_case(kind, "mouse")) {
        token.kind = ScriptToken::Kind::mouse_move;
        size_t comma = argument.find(',');
        uint32_t x = 0, y = 0;
        if (comma == std::string_view::npos || !read_number(argument.substr(0, comma), x) ||
            !read_number(argument.substr(comma + 1), y) || x >= machine::mouse_width || y >= machine::mouse_height) {
          throw fail("mouse wants a place from 0,0 to 639,199, as in mouse:320,100, not");
        }
        token.mouse_x = static_cast<int>(x);
        token.mouse_y = static_cast<int>(y);
      } else if (equal_ignoring_case(kind, "press") || equal_ignoring_case(kind, "release")) {
        bool press = equal_ignoring_case(kind, "press");
        token.kind = press ? ScriptToken::Kind::mouse_press : ScriptToken::Kind::mouse_release;
        if (equal_ignoring_case(argument, "left")) {
          token.button = machine::MouseButton::left;
        } else if (equal_ignoring_case(argument, "right")) {
          token.button = machine::MouseButton::right;
        } else {
          throw fail(press ? "press wants a mouse button, left or right, as in press:left, not"
                           : "release wants a mouse button, left or right, as in release:left, not");
        }
      } else if (std::optional<ScriptToken::Kind> file_kind = file_token_kind(kind)) {
        token.kind = *file_kind;
        if (argument.starts_with('"')) {
          // A path in double quotes runs to the next quote, blanks and all.
          size_t opening = start + colon + 1;
          size_t closing = text.find('"', opening + 1);
          if (closing == std::string_view::npos) {
            word = text.substr(start);
            throw fail("no closing quote in");
          }
          position = word_end(closing + 1);
          word = text.substr(start, position - start);
          if (position != closing + 1) throw fail("nothing may follow the closing quote in");
          argument = text.substr(opening + 1, closing - opening - 1);
        }
        if (argument.empty()) throw fail("a file path must follow the colon in");
        token.path = std::string(argument);
      } else {
        throw fail("unknown kind of token");
      }
      tokens.push_back(std::move(token));
      continue;
    }
    if (equal_ignoring_case(word, "stop")) {
      token.kind = ScriptToken::Kind::stop;
      tokens.push_back(std::move(token));
      continue;
    }

    // A single comma is the comma key; otherwise commas join keys typed together.
    size_t key_start = 0;
    while (key_start <= word.size()) {
      size_t comma = word.size() == 1 ? std::string_view::npos : word.find(',', key_start);
      size_t key_end = comma == std::string_view::npos ? word.size() : comma;
      std::string_view name = word.substr(key_start, key_end - key_start);
      machine::KeyPress key;
      if (name.empty()) throw fail("empty key name in");
      if (!machine::look_up_key(name, key)) {
        throw SettingError(describe(setting, "unknown key name", name, number, column + key_start));
      }
      token.keys.push_back(key);
      key_start = key_end + 1;
    }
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
