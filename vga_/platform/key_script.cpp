#include "platform/key_script.h"

#include <array>
#include <cctype>
#include <charconv>

#include "platform/settings.h"

namespace platform {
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

bool printable_key(char character, ScriptKey& key) {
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

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

std::string describe(std::string_view setting, std::string_view problem, std::string_view token, size_t number,
                     size_t column) {
  return std::string(setting) + ": " + std::string(problem) + " " + quoted(token) + " (token " +
         std::to_string(number) + ", column " + std::to_string(column) + ")";
}

}  // namespace

void type_keys(const std::vector<ScriptKey>& keys, machine::Keyboard& keyboard) {
  for (const ScriptKey& key : keys) {
    if (key.is_break) {
      keyboard.press_break();
    } else {
      keyboard.type(key.keystroke);
    }
  }
}

bool look_up_key(std::string_view name, ScriptKey& key) {
  key = {};
  if (name.size() == 1) return printable_key(name[0], key);
  for (const NamedKey& named : named_keys) {
    if (equal_ignoring_case(name, named.name)) {
      key.keystroke = {named.character, named.scan};
      return true;
    }
  }
  if (equal_ignoring_case(name, "ctrl-break")) {
    key.is_break = true;
    return true;
  }
  if (name.size() == 6 && equal_ignoring_case(name.substr(0, 5), "ctrl-") && std::isalpha(static_cast<unsigned char>(name[5]))) {
    char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(name[5])));
    key.keystroke = {static_cast<uint8_t>(letter - 'a' + 1), letter_scan(letter)};
    return true;
  }
  return false;
}

std::vector<ScriptToken> parse_key_script(std::string_view setting, std::string_view text) {
  std::vector<ScriptToken> tokens;
  size_t position = 0;
  size_t number = 0;
  auto is_space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (true) {
    while (position < text.size() && is_space(text[position])) ++position;
    if (position == text.size()) break;
    size_t start = position;
    while (position < text.size() && !is_space(text[position])) ++position;
    std::string_view word = text.substr(start, position - start);
    size_t column = start + 1;
    ++number;
    auto fail = [&](std::string_view problem) -> SettingError {
      return SettingError(describe(setting, problem, word, number, column));
    };

    ScriptToken token;
    size_t colon = word.find(':');
    std::string_view kind = word.substr(0, colon);
    if (colon != std::string_view::npos && word.size() > 1) {
      std::string_view argument = word.substr(colon + 1);
      if (equal_ignoring_case(kind, "idle")) {
        token.kind = ScriptToken::Kind::idle;
        auto [end, error] = std::from_chars(argument.data(), argument.data() + argument.size(), token.idle_count);
        if (argument.empty() || error != std::errc() || end != argument.data() + argument.size()) {
          throw fail("idle wants a count of asks, as in idle:10, not");
        }
      } else if (equal_ignoring_case(kind, "shot") || equal_ignoring_case(kind, "dump")) {
        token.kind = equal_ignoring_case(kind, "shot") ? ScriptToken::Kind::shot : ScriptToken::Kind::dump;
        if (argument.empty()) throw fail("a file path must follow the colon in");
        token.path = std::string(argument);
      } else {
        throw fail("unknown kind of token");
      }
      tokens.push_back(std::move(token));
      continue;
    }

    // A single comma is the comma key; otherwise commas join keys typed together.
    size_t key_start = 0;
    while (key_start <= word.size()) {
      size_t comma = word.size() == 1 ? std::string_view::npos : word.find(',', key_start);
      size_t key_end = comma == std::string_view::npos ? word.size() : comma;
      std::string_view name = word.substr(key_start, key_end - key_start);
      ScriptKey key;
      if (name.empty()) throw fail("empty key name in");
      if (!look_up_key(name, key)) {
        throw SettingError(describe(setting, "unknown key name", name, number, column + key_start));
      }
      token.keys.push_back(key);
      key_start = key_end + 1;
    }
    tokens.push_back(std::move(token));
  }
  return tokens;
}

}  // namespace platform

#include "platform/snapshot.h"

namespace platform {

void KeyScriptReader::load(std::vector<ScriptToken> tokens) {
  tokens_ = std::move(tokens);
  next_ = 0;
  idle_left_ = 0;
}

KeyScriptReader::Answer KeyScriptReader::answer_ask(bool asker_waits, machine::Keyboard& keyboard) {
  if (asker_waits) idle_left_ = 0;
  if (idle_left_ > 0) {
    --idle_left_;
    return Answer::no_key;
  }
  while (next_ < tokens_.size()) {
    const ScriptToken& token = tokens_[next_++];
    switch (token.kind) {
      case ScriptToken::Kind::shot:
        write_shot(token.path);
        break;
      case ScriptToken::Kind::dump:
        write_dump(token.path);
        break;
      case ScriptToken::Kind::idle:
        if (asker_waits || token.idle_count == 0) break;
        idle_left_ = token.idle_count - 1;
        return Answer::no_key;
      case ScriptToken::Kind::keys:
        type_keys(token.keys, keyboard);
        return Answer::typed;
    }
  }
  return Answer::ran_out;
}

}  // namespace platform
