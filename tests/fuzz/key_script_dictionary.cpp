// Writes the key script's words for the fuzzers' dictionary, one a line in
// libFuzzer's form: each kind of token's name and its example, from the same
// table that the parser and --help read, so that a new kind is fuzzed too.
#include <cstdio>
#include <string>
#include <string_view>

#include "settings/key_script.h"

namespace {

void write_word(std::string_view word) {
  std::string line = "\"";
  for (char c : word) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7f || c == '"' || c == '\\') {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      line += escaped;
    } else {
      line += c;
    }
  }
  std::printf("%s\"\n", line.c_str());
}

}  // namespace

int main() {
  std::printf("# The kinds of key-script tokens, from their table.\n");
  for (const platform::ScriptTokenEntry& entry : platform::script_token_entries()) {
    std::string name = std::string(entry.name) + (entry.takes_argument ? ":" : "");
    if (!entry.name.empty()) write_word(name);
    if (entry.example != name) write_word(entry.example);
  }
  return 0;
}
