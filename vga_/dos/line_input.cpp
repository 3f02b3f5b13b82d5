#include "dos/line_input.h"

#include <string_view>

#include "dos/bios_data_area.h"
#include "dos/host.h"
#include "dos/services.h"
#include "dos/teletype.h"

namespace dos {
namespace {

constexpr char backspace = 8;
constexpr char enter = 13;
constexpr char escape = 27;
constexpr char ctrl_c = 3;
constexpr char ctrl_z = 26;

void echo(std::string_view text) { write_console(text, false); }

}  // namespace

void break_at_console() {
  trace("break");
  end_run(break_status, false);
}

std::optional<std::string> edit_line(size_t room, bool end_on_ctrl_z) {
  std::string line;
  uint8_t start_column = bios_data::cursor().column;
  for (;;) {
    int code = getch_checking_break();
    if (code == 0) {
      // An extended key's scan code follows; DOS's line input leaves such keys out.
      getch();
      continue;
    }
    char character = static_cast<char>(code);
    switch (character) {
      case enter:
        echo("\r");
        return line;
      case ctrl_c:
        break_at_console();
      case escape:
        echo("\\\r\n" + std::string(start_column, ' '));
        line.clear();
        continue;
      case backspace:
        if (!line.empty()) {
          line.pop_back();
          echo("\b \b");
        }
        continue;
    }
    if (character == ctrl_z && end_on_ctrl_z && line.empty()) return std::nullopt;
    if (line.size() >= room) {
      echo("\a");
      continue;
    }
    line += character;
    echo(std::string_view(&character, 1));
  }
}

}  // namespace dos
