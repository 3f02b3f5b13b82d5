#include "display/host_controls.h"

#include <cctype>

#include "machine/processor.h"

namespace display {

std::optional<HostAction> window_host_action(machine::PcKey key, bool ctrl, bool alt, bool shift) {
  for (const HostKey& host_key : host_keys) {
    if (host_key.window_key == key && host_key.ctrl == ctrl && host_key.alt == alt && host_key.shift == shift) {
      return host_key.action;
    }
  }
  return std::nullopt;
}

std::optional<HostAction> terminal_host_action(uint8_t character) {
  for (const HostKey& host_key : host_keys) {
    if (host_key.terminal_key != 0 && std::tolower(host_key.terminal_key) == std::tolower(character)) {
      return host_key.action;
    }
  }
  // Faster is + with Shift; = is the same key without.
  if (character == '=') return HostAction::faster;
  return std::nullopt;
}

uint32_t slower_speed(uint32_t cycles_per_ms) {
  uint32_t slower = cycles_per_ms;
  for (const machine::ProcessorPreset& preset : machine::processor_presets) {
    if (cycles_per_ms == 0 || preset.cycles_per_ms < cycles_per_ms) slower = preset.cycles_per_ms;
  }
  return slower;
}

uint32_t faster_speed(uint32_t cycles_per_ms) {
  if (cycles_per_ms == 0) return 0;
  for (const machine::ProcessorPreset& preset : machine::processor_presets) {
    if (preset.cycles_per_ms > cycles_per_ms) return preset.cycles_per_ms;
  }
  return 0;
}

std::string speed_name(uint32_t cycles_per_ms) {
  if (cycles_per_ms == 0) return "max speed";
  std::string cycles = std::to_string(cycles_per_ms) + " cycles/ms";
  for (const machine::ProcessorPreset& preset : machine::processor_presets) {
    if (preset.cycles_per_ms == cycles_per_ms) return std::string(preset.name) + " (" + cycles + ")";
  }
  return cycles;
}

HostControls::HostControls(const DisplayOptions& options)
    : program_name_(options.program_name), speed_(options.processor_speed), flash_guard_(options.flash_guard) {}

void HostControls::apply(HostAction action) {
  switch (action) {
    case HostAction::pause:
      paused_ = !paused_;
      machine::request_pause(paused_);
      break;
    case HostAction::slower:
    case HostAction::faster:
      speed_ = action == HostAction::slower ? slower_speed(speed_) : faster_speed(speed_);
      machine::request_processor_speed(speed_);
      break;
    case HostAction::mute:
      muted_ = !muted_;
      break;
    case HostAction::flash_guard:
      flash_guard_ = !flash_guard_;
      break;
    case HostAction::quit:
    case HostAction::screenshot:
    case HostAction::record:
    case HostAction::full_screen:
      break;
  }
}

std::string HostControls::status() const {
  std::string text = program_name_ + " — " + speed_name(speed_);
  if (paused_) text += " — paused";
  if (muted_) text += " — muted";
  if (!flash_guard_) text += " — flash guard off";
  return text;
}

std::string terminal_host_key_help() {
  std::string help;
  for (const HostKey& host_key : host_keys) {
    if (host_key.terminal_key != 0) help += std::string(1, host_key.terminal_key) + " " + std::string(host_key.label) + "  ";
  }
  return help + std::string(terminal_prefix_name) + " itself";
}

std::string terminal_first_hint() {
  return terminal_host_key_name(HostAction::quit) + " quit · " + std::string(terminal_prefix_name) + " " +
         terminal_keys_key + " keys";
}

std::string window_host_key_name(HostAction action) {
  for (const HostKey& host_key : host_keys) {
    if (host_key.action == action) return std::string(host_key.window_name);
  }
  return "";
}

std::string terminal_host_key_name(HostAction action) {
  for (const HostKey& host_key : host_keys) {
    if (host_key.action == action && host_key.terminal_key != 0) {
      return std::string(terminal_prefix_name) + " " + host_key.terminal_key;
    }
  }
  return "";
}

std::string flash_guard_notice(const std::string& host_key) {
  return "flash guard: frames that would flash more than three times a second are held back; " + host_key +
         ", --flash-guard=off or VGA_FLASH_GUARD=off turns it off";
}

}  // namespace display
