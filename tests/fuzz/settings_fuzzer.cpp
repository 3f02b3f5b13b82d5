// Fuzzes the reading of the VGA_ settings. The first byte of the input says
// which settings are set (bit n for the n-th name the platform looks up) and the
// rest, split at NUL bytes, gives their values in that order: an environment
// value holds no NUL. Whatever the values, the settings are read (names in any
// case, the blanks around a value left out) or rejected with one clear line.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings.h"
#include "setting_message.h"

namespace {

std::string_view fields;
unsigned set_mask = 0;
// The names in the order the platform looked them up, and the values handed out.
std::vector<std::string> names;
std::vector<std::optional<std::string>> values;

const char* look_up(const char* name) {
  std::size_t index = names.size();
  names.emplace_back(name);
  std::optional<std::string>& value = values.emplace_back();
  if (index < 8 && (set_mask >> index & 1)) {
    std::size_t end = fields.find('\0');
    value = std::string(fields.substr(0, end));
    fields = end == std::string_view::npos ? std::string_view() : fields.substr(end + 1);
  }
  return value ? value->c_str() : nullptr;
}

std::string_view without_blanks(std::string_view text) {
  while (!text.empty() && fuzz::is_white_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && fuzz::is_white_space(text.back())) text.remove_suffix(1);
  return text;
}

bool whole_number(std::string_view text) {
  if (!text.empty() && text[0] == '-') text.remove_prefix(1);
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  set_mask = static_cast<unsigned char>(input[0]);
  fields = input.substr(1);
  names.clear();
  values.clear();
  try {
    platform::Settings settings = platform::read_settings(look_up);
    for (std::size_t index = 0; index < names.size(); ++index) {
      const std::optional<std::string>& value = values[index];
      std::string_view text = value ? without_blanks(*value) : std::string_view();
      if (names[index] == "VGA_DISPLAY") {
        fuzz::require(fuzz::same_letters(text, settings.display), "VGA_DISPLAY read wrong", settings.display);
      } else if (names[index] == "VGA_TRACE") {
        fuzz::require(settings.trace_path == text, "VGA_TRACE read wrong", settings.trace_path);
      } else if (names[index] == "VGA_LATENCY_LOG") {
        fuzz::require(settings.latency_log_path == text, "VGA_LATENCY_LOG read wrong", settings.latency_log_path);
      } else if (names[index] == "VGA_KEYS") {
        fuzz::require(settings.key_script.has_value() == value.has_value(), "VGA_KEYS read wrong", "");
      } else if (names[index] == "VGA_RECORD") {
        fuzz::require(settings.record_path == text, "VGA_RECORD read wrong", settings.record_path);
        fuzz::require(!value || settings.display != "none" || settings.processor_speed.value_or(0) != 0,
                      "a headless recording without a set speed", *value);
      } else if (names[index] == "VGA_TIME") {
        fuzz::require(settings.fixed_time.has_value() == value.has_value(), "VGA_TIME read wrong", "");
        fuzz::require(!value || whole_number(text), "VGA_TIME took what is not a whole number", *value);
      }
    }
  } catch (const platform::SettingError& error) {
    std::string_view message = error.what();
    std::string_view name = message.substr(0, message.find(':'));
    std::size_t index = 0;
    while (index < names.size() && names[index] != name) ++index;
    fuzz::require(index < names.size() && values[index], "the message names no setting that is set", message);
    fuzz::check_message(message, name, *values[index], name == "VGA_KEYS",
                        platform::quoted(without_blanks(*values[index])));
  }
  return 0;
}
