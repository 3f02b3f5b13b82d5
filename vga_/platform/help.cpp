#include "platform/help.h"

#include <algorithm>
#include <map>
#include <vector>

#include "display/display.h"
#include "display/host_controls.h"
#include "dos/host.h"
#include "settings/key_script.h"
#include "platform/process.h"
#include "settings/settings.h"

namespace platform {
namespace {

std::string padded(std::string text, size_t width) {
  // The names hold only ASCII, so bytes are columns.
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text + " ";
}

std::string host_key_lines() {
  constexpr size_t window_column = 20;
  std::string lines = "  " + padded("Window", window_column) + "Terminal\n";
  std::vector<display::HostAction> actions;
  std::map<display::HostAction, std::string> window_names;
  std::map<display::HostAction, const display::HostKey*> firsts;
  for (const display::HostKey& key : display::host_keys) {
    std::string& names = window_names[key.action];
    if (names.find(key.window_name) == std::string::npos) {
      names += (names.empty() ? "" : " or ") + std::string(key.window_name);
    }
    if (!firsts.contains(key.action)) {
      firsts[key.action] = &key;
      actions.push_back(key.action);
    }
  }
  for (display::HostAction action : actions) {
    const display::HostKey& key = *firsts[action];
    std::string terminal =
        key.terminal_key ? std::string(display::terminal_prefix_name) + " " + key.terminal_key : std::string();
    std::string window = window_names[action];
    // Names too long for their column get a line of their own.
    if (window.size() > window_column) {
      lines += "  " + window + "\n";
      window.clear();
    }
    lines += "  " + padded(window, window_column) + padded(terminal, 10) + std::string(key.meaning) + "\n";
  }
  return lines;
}

// The text in lines no wider than a terminal, after the lead, which is no
// wider than indent, on the first and after blanks on the rest.
std::string wrapped(std::string_view lead, std::string_view text, size_t indent) {
  constexpr size_t width = 80;
  std::string lines;
  std::string line = padded(std::string(lead), indent - 1);
  for (size_t start = 0; start < text.size();) {
    size_t end = std::min(text.find(' ', start), text.size());
    std::string_view word = text.substr(start, end - start);
    if (line.size() > indent && line.size() + 1 + word.size() > width) {
      lines += line + "\n";
      line.assign(indent, ' ');
    }
    if (line.size() > indent) line += ' ';
    line += word;
    start = end + 1;
  }
  return lines + line + "\n";
}

std::string key_script_token_lines() {
  constexpr size_t help_column = 24;
  std::string lines;
  for (const ScriptTokenEntry& entry : script_token_entries()) {
    std::string lead = "  " + std::string(entry.form);
    // Forms too long for their column get a line of their own.
    if (lead.size() >= help_column) {
      lines += lead + "\n";
      lead.clear();
    }
    lines += wrapped(lead, entry.help, help_column);
  }
  return lines;
}

}  // namespace

std::string help_text(std::string_view program) {
  std::string name(program);
  std::string text = "Usage: " + name + " [OPTION]...\n" + name +
                     " on an emulated VGA PC: in a window, in a terminal, or headless.\n"
                     "Other arguments are the program's; picshow, facepair and effects ignore them.\n"
                     "Each option may also start with --vga- (--vga-cpu=386, --vga-help): a program\n"
                     "built by tools/dos-cc takes only that form and keeps its other arguments.\n\n"
                     "Settings, as options or as environment variables (an option wins):\n";
  for (const SettingEntry& entry : setting_entries()) {
    text += "  " + std::string(entry.option) + "=" + std::string(entry.value_form) + ", " +
            std::string(entry.variable) + "\n      " + std::string(entry.help) + "\n";
  }
  text +=
      "  --help, -h\n      this text\n"
      "  --version\n      the version\n\n"
      "Host keys, which the program never sees:\n" +
      host_key_lines() + "  In the terminal " + std::string(display::terminal_prefix_name) +
      " twice types it for the program,\n  and " +
      std::string(display::terminal_prefix_name) + " " + display::terminal_keys_key + " shows these keys.\n\n"
      "Key-script tokens, separated by white space:\n" +
      key_script_token_lines() +
      "  A FILE in double quotes may hold blanks.\n\n"
      "Exit statuses:\n"
      "  " + padded(std::to_string(display::person_left_status), 4) +
      "the program ended normally, or the person quit or closed the window\n"
      "  " + padded(std::to_string(setting_error_status), 4) +
      "a setting, an option, a trace, a shot or a dump could not be used\n"
      "  " + padded(std::to_string(dos::script_ran_out_status), 4) +
      "headless, the key script ran out while the program waited for input\n"
      "  " + padded(std::to_string(display::display_lost_status), 4) + "the terminal or the window system went away\n"
      "  " + padded(std::to_string(dos::break_status), 4) + "a break: kbhit found Ctrl-C or Ctrl-Break\n\n"
      "The whole of each is in the checkout's docs/: settings.md, key-scripts.md,\n"
      "trace.md, speed.md, displays.md, dos-programs.md, web.md, recordings.md.\n";
  return text;
}

std::string version_text(std::string_view program) {
  return std::string(program) + " " + VGA_VERSION + ", on the emulated PC of vga_\n";
}

}  // namespace platform
