#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "settings/key_script.h"

namespace platform {

// A setting the platform cannot use; what() is the one line shown to the user.
class SettingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The displays VGA_DISPLAY names, in the order they are tried when it is not set.
#if defined(__EMSCRIPTEN__)
inline constexpr std::string_view display_names[] = {"web", "none"};
#else
inline constexpr std::string_view display_names[] = {"window", "terminal", "none"};
#endif
// Those names but except, joined by commas.
std::string joined_display_names(std::string_view except = "");

// Text as a message shows it: control characters written as \xHH, so that the
// message stays one line of plain text.
std::string printable(std::string_view text);
// A token as a message shows it: printable and in quotes; one longer than
// longest_quoted is shortened to its start and its end, which name it best.
inline constexpr std::size_t longest_quoted = 80;
std::string quoted(std::string_view token);

// The value without the blanks around it.
std::string_view trimmed(std::string_view value);

// Names ignore case and the blanks around a value are ignored. Every path is
// one the run writes to.
struct Settings {
  // Empty when VGA_DISPLAY is not set, so the platform picks one.
  std::string display;
  std::optional<std::vector<ScriptToken>> key_script;
  std::string trace_path;
  std::optional<int64_t> fixed_time;
  // Emulated cycles per millisecond, 0 for as fast as this machine allows;
  // unset when VGA_CPU is not given.
  std::optional<uint32_t> processor_speed;
  // VGA_ASPECT=square shows the 320 × 200 pixels square instead of at 4:3.
  bool square_pixels = false;
  // VGA_FLASH_GUARD=off lets every frame through to a display, flashing or not.
  bool flash_guard = true;
  // VGA_LATENCY_LOG: where the window logs key-to-screen times; empty for none.
  std::string latency_log_path;
  // VGA_RECORD: where the whole run is recorded as a GIF; empty for no recording.
  std::string record_path;
  // VGA_CONSOLE_COPY: whether what the program writes to its console is also
  // written to standard output; unset, only headless.
  std::optional<bool> console_copy;
};

// One setting, described once: its environment variable, its command-line
// option, the form of its value and its line of help.
struct SettingEntry {
  std::string_view variable;
  std::string_view option;
  std::string_view value_form;
  std::string_view help;
  // Reads a value into the settings; name is the variable or the option the
  // value came by, for the message. Throws SettingError.
  void (*read)(Settings& settings, std::string_view name, std::string_view value);
};

// Every setting, in the order of the table in docs/settings.md and of --help.
std::span<const SettingEntry> setting_entries();

// A setting given as an option: the option as it was written, for messages.
struct GivenOption {
  const SettingEntry* entry;
  std::string option;
  std::string value;
};

// What the command line asks for before the program starts.
struct CommandLine {
  bool help = false;
  bool version = false;
  // Settings given as options, in the order given.
  std::vector<GivenOption> values;
};

// Every option, --help and --version too, may also be written with this
// prefix in place of "--" (--vga-cpu=386): the only form that a program built
// by tools/dos-cc takes, since the rest of its command line is its own.
inline constexpr std::string_view reserved_option_prefix = "--vga-";

// The argument without the reserved prefix (cpu=386 for --vga-cpu=386), or
// none for an argument that does not start with it.
std::optional<std::string_view> platform_argument(std::string_view argument);

// Reads the options (arguments that start with -); other arguments are the
// program's, which it ignores. Throws SettingError for an unknown option or a
// setting's option without its value.
CommandLine read_command_line(std::span<const std::string_view> arguments);

// Reads the settings from the command line's options and, for those it does
// not give, the VGA_ variables through lookup (getenv, or a test's table),
// which returns null for an unset name. Throws SettingError.
using SettingLookup = const char* (*)(const char* name);
Settings read_settings(SettingLookup lookup, const CommandLine& command_line = {});

}  // namespace platform
