#include "platform/help.h"

#include <map>
#include <vector>

#include "display/display.h"
#include "display/host_controls.h"
#include "dos/host.h"
#include "platform/process.h"
#include "platform/settings.h"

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

}  // namespace

std::string help_text(std::string_view program) {
  std::string name(program);
  std::string text = "Usage: " + name + " [OPTION]...\n" + name +
                     " on an emulated VGA PC: in a window, in a terminal, or headless.\n"
                     "Other arguments are the program's, which it ignores.\n"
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
      "Key-script tokens, separated by white space:\n"
      "  esc enter space tab backspace up down left right home end pgup pgdn insert\n"
      "  delete f1...f12 ctrl-a...ctrl-z ctrl-break, or one printable character;\n"
      "  grey-up grey-down grey-left grey-right grey-home grey-end grey-pgup grey-pgdn\n"
      "  grey-insert grey-delete grey-enter grey-slash: a 101-key keyboard's own keys;\n"
      "  keys,joined,by,commas are typed together; idle:N answers N asks with no key;\n"
      "  alt:N types character N; wait:N lets N milliseconds pass; shot:FILE writes\n"
      "  a PNG of the screen, dump:FILE the video memory and DAC, text:FILE the text\n"
      "  cells; record:FILE records a GIF until stop; mouse:X,Y moves the mouse (0-639\n"
      "  across, 0-199 down), press:left, release:left, press:right, release:right\n"
      "  its buttons.\n\n"
      "Exit statuses:\n"
      "  " + padded(std::to_string(display::person_left_status), 4) +
      "the program ended normally, or the person quit or closed the window\n"
      "  " + padded(std::to_string(setting_error_status), 4) +
      "a setting, an option, a trace, a shot or a dump could not be used\n"
      "  " + padded(std::to_string(dos::script_ran_out_status), 4) +
      "headless, the key script ran out while the program waited for input\n"
      "  " + padded(std::to_string(display::display_lost_status), 4) + "the terminal or the window system went away\n"
      "  " + padded(std::to_string(dos::break_status), 4) + "a break: kbhit found Ctrl-C or Ctrl-Break\n";
  return text;
}

std::string version_text(std::string_view program) {
  return std::string(program) + " " + VGA_VERSION + ", on the emulated PC of vga_\n";
}

}  // namespace platform
