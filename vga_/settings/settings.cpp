#include "settings/settings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

#include "machine/processor.h"

namespace platform {

std::string joined_display_names(std::string_view except) {
  std::string names;
  for (std::string_view name : display_names) {
    if (name != except) names += (names.empty() ? "" : ", ") + std::string(name);
  }
  return names;
}

std::string printable(std::string_view text) {
  std::string shown;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      static constexpr char hex_digits[] = "0123456789abcdef";
      shown += {'\\', 'x', hex_digits[byte >> 4], hex_digits[byte & 0xF]};
    } else {
      shown += c;
    }
  }
  return shown;
}

std::string quoted(std::string_view token) {
  if (token.size() <= longest_quoted) return "'" + printable(token) + "'";
  constexpr std::string_view gap = "...";
  // Cut between characters, never inside one's UTF-8 bytes.
  auto continues_character = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
  size_t head = (longest_quoted - gap.size()) / 2;
  while (head > 0 && continues_character(token[head])) --head;
  size_t tail = token.size() - (longest_quoted - gap.size() - head);
  while (tail < token.size() && continues_character(token[tail])) ++tail;
  return "'" + printable(token.substr(0, head)) + std::string(gap) + printable(token.substr(tail)) + "'";
}

std::string_view trimmed(std::string_view value) {
  auto is_blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!value.empty() && is_blank(value.front())) value.remove_prefix(1);
  while (!value.empty() && is_blank(value.back())) value.remove_suffix(1);
  return value;
}

namespace {

std::string lower_case(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

SettingError setting_error(std::string_view name, const std::string& problem) {
  return SettingError(std::string(name) + ": " + problem);
}

// A path to write to; the blanks around it are not part of it.
std::string read_path(std::string_view name, std::string_view value) {
  std::string_view path = trimmed(value);
  if (path.empty()) throw setting_error(name, "an empty path; give a file to write");
  return std::string(path);
}

void read_display(Settings& settings, std::string_view name, std::string_view value) {
  std::string display = lower_case(trimmed(value));
  const auto* end = std::end(display_names);
  if (std::find(std::begin(display_names), end, std::string_view(display)) == end) {
    throw setting_error(name, "unknown display " + quoted(trimmed(value)) + "; choose one of " + joined_display_names());
  }
  settings.display = display;
}

void read_keys(Settings& settings, std::string_view name, std::string_view value) {
  settings.key_script = parse_key_script(name, value);
}

void read_trace(Settings& settings, std::string_view name, std::string_view value) {
  settings.trace_path = read_path(name, value);
}

void read_time(Settings& settings, std::string_view name, std::string_view value) {
  std::string_view text = trimmed(value);
  int64_t seconds = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (error == std::errc::result_out_of_range) throw setting_error(name, "too many seconds " + quoted(text));
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    throw setting_error(name, "not a whole number of seconds " + quoted(text));
  }
  settings.fixed_time = seconds;
}

void read_processor_speed(Settings& settings, std::string_view name, std::string_view value) {
  std::string_view text = trimmed(value);
  if (lower_case(text) == "max") {
    settings.processor_speed = 0;
    return;
  }
  for (const machine::ProcessorPreset& preset : machine::processor_presets) {
    if (text == preset.name) {
      settings.processor_speed = preset.cycles_per_ms;
      return;
    }
  }
  uint32_t cycles_per_ms = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), cycles_per_ms);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || cycles_per_ms == 0) {
    throw setting_error(name, "not a speed " + quoted(text) + "; use max, 8086, 286, 386, 486 or a number of " +
                                  "emulated cycles per millisecond");
  }
  settings.processor_speed = cycles_per_ms;
}

void read_aspect(Settings& settings, std::string_view name, std::string_view value) {
  std::string aspect = lower_case(trimmed(value));
  if (aspect != "4:3" && aspect != "square") {
    throw setting_error(name, "unknown aspect " + quoted(trimmed(value)) + "; use 4:3 or square");
  }
  settings.square_pixels = aspect == "square";
}

// The first recording that the settings or the key script ask for: the
// setting and the recording, as 'PATH' or, a script's, 'PATH' (token N, column M).
struct RecordingAsked {
  std::string setting;
  std::string recording;
};
std::optional<RecordingAsked> first_recording_asked(const Settings& settings) {
  if (!settings.record_path.empty()) return RecordingAsked{"VGA_RECORD", quoted(settings.record_path)};
  if (!settings.key_script) return std::nullopt;
  for (const ScriptToken& token : *settings.key_script) {
    if (token.kind != ScriptToken::Kind::record) continue;
    return RecordingAsked{"VGA_KEYS", quoted(token.path) + " (token " + std::to_string(token.number) + ", column " +
                                          std::to_string(token.column) + ")"};
  }
  return std::nullopt;
}

// Without a display a recording's frames are taken at emulated times, which
// only a set speed gives.
void check_headless_recording(const Settings& settings) {
  if (settings.display != "none" || settings.processor_speed.value_or(0) != 0) return;
  if (std::optional<RecordingAsked> asked = first_recording_asked(settings)) {
    throw SettingError(asked->setting + ": no set speed for the recording " + asked->recording +
                       " without a display, whose frames are taken at emulated times; set VGA_CPU to 8086, 286, "
                       "386, 486 or a number of emulated cycles per millisecond");
  }
}

#if defined(__EMSCRIPTEN__)
// The web build has no GIF encoder: a recording is refused before the run starts.
void refuse_recordings(const Settings& settings) {
  if (std::optional<RecordingAsked> asked = first_recording_asked(settings)) {
    throw SettingError(asked->setting + ": the web build cannot make the recording " + asked->recording +
                       "; record with a native build");
  }
}
#endif

bool read_on_or_off(std::string_view name, std::string_view value) {
  std::string word = lower_case(trimmed(value));
  if (word != "on" && word != "off") {
    throw setting_error(name, "neither on nor off " + quoted(trimmed(value)) + "; use on or off");
  }
  return word == "on";
}

void read_flash_guard(Settings& settings, std::string_view name, std::string_view value) {
  settings.flash_guard = read_on_or_off(name, value);
}

void read_latency_log(Settings& settings, std::string_view name, std::string_view value) {
  settings.latency_log_path = read_path(name, value);
}

void read_record(Settings& settings, std::string_view name, std::string_view value) {
  settings.record_path = read_path(name, value);
}

void read_console_copy(Settings& settings, std::string_view name, std::string_view value) {
  settings.console_copy = read_on_or_off(name, value);
}

constexpr std::array entries = {
    SettingEntry{"VGA_DISPLAY", "--display", "NAME",
                 "window, terminal or none; unset, the window if it can, else the terminal", read_display},
    SettingEntry{"VGA_KEYS", "--keys", "SCRIPT", "a key script, typed before (or instead of) a person's keys",
                 read_keys},
    SettingEntry{"VGA_TRACE", "--trace", "FILE", "writes one line per platform event to the file", read_trace},
    SettingEntry{"VGA_TIME", "--time", "SECONDS", "a fixed calendar time for time(), in seconds since 1970",
                 read_time},
    SettingEntry{"VGA_CPU", "--cpu", "SPEED",
                 "max (the default), 8086, 286, 386, 486 or emulated cycles per millisecond",
                 read_processor_speed},
    SettingEntry{"VGA_ASPECT", "--aspect", "4:3|square", "the window's picture at a monitor's 4:3 or in square pixels",
                 read_aspect},
    SettingEntry{"VGA_FLASH_GUARD", "--flash-guard", "on|off",
                 "on (the default) holds back frames that would flash over 3 times a second", read_flash_guard},
    SettingEntry{"VGA_LATENCY_LOG", "--latency-log", "FILE",
                 "the window logs each key's time to the screen, in milliseconds", read_latency_log},
    SettingEntry{"VGA_RECORD", "--record", "FILE", "records the whole run as an animated GIF", read_record},
    SettingEntry{"VGA_CONSOLE_COPY", "--console-copy", "on|off",
                 "the program's console text also on standard output; unset, only headless", read_console_copy},
};

}  // namespace

std::span<const SettingEntry> setting_entries() { return entries; }

std::optional<std::string_view> platform_argument(std::string_view argument) {
  if (!argument.starts_with(reserved_option_prefix)) return std::nullopt;
  return argument.substr(reserved_option_prefix.size());
}

CommandLine read_command_line(std::span<const std::string_view> arguments) {
  CommandLine command_line;
  for (std::string_view given : arguments) {
    if (!given.starts_with('-')) continue;
    // --vga-cpu=386 is --cpu=386; a message names the option as it was given.
    std::string spelled;
    std::string_view argument = given;
    if (std::optional<std::string_view> rest = platform_argument(given)) {
      spelled = "--" + std::string(*rest);
      argument = spelled;
    }
    if (argument == "--help" || argument == "-h") {
      command_line.help = true;
      continue;
    }
    if (argument == "--version") {
      command_line.version = true;
      continue;
    }
    size_t equals = argument.find('=');
    std::string_view option = argument.substr(0, equals);
    std::string_view given_option = given.substr(0, given.find('='));
    auto entry =
        std::find_if(entries.begin(), entries.end(), [&](const SettingEntry& named) { return named.option == option; });
    if (entry == entries.end()) {
      throw SettingError("unknown option " + quoted(given_option) + "; --help lists the options");
    }
    if (equals == std::string_view::npos) {
      throw setting_error(given_option, "give its value, as in " + std::string(given_option) + "=" +
                                            std::string(entry->value_form));
    }
    command_line.values.push_back({&*entry, std::string(given_option), std::string(argument.substr(equals + 1))});
  }
  return command_line;
}

Settings read_settings(SettingLookup lookup, const CommandLine& command_line) {
  Settings settings;
  for (const SettingEntry& entry : entries) {
    // The last one given counts.
    auto given = std::find_if(command_line.values.rbegin(), command_line.values.rend(),
                              [&](const GivenOption& value) { return value.entry == &entry; });
    if (given != command_line.values.rend()) {
      entry.read(settings, given->option, given->value);
    } else if (const char* value = lookup(std::string(entry.variable).c_str())) {
      entry.read(settings, entry.variable, value);
    }
  }
#if defined(__EMSCRIPTEN__)
  refuse_recordings(settings);
#endif
  check_headless_recording(settings);
  return settings;
}

}  // namespace platform
