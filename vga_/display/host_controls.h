#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "display/display.h"
#include "machine/pc_keyboard.h"

namespace display {

// What a person can ask of the emulator itself, with keys the program never sees.
enum class HostAction { quit, pause, slower, faster, mute, screenshot, record, flash_guard, full_screen };

// One host key. In the window: the PC key at its place with exactly these of
// Ctrl, Alt and Shift held. In the terminal: the prefix key, then this character.
struct HostKey {
  HostAction action;
  machine::PcKey window_key;
  bool ctrl;
  bool alt;
  bool shift;
  std::string_view window_name;
  // 0 where the display has no such key.
  char terminal_key;
  // A word for the terminal's status line, and what the key does.
  std::string_view label;
  std::string_view meaning;
};

// The terminal's prefix: Ctrl-], a control code that DOS programs hardly use
// and that terminals and their multiplexers leave alone. Typed twice it gives
// the program the key itself; with any other key it shows the host keys.
inline constexpr uint8_t terminal_prefix = 0x1D;
inline constexpr std::string_view terminal_prefix_name = "Ctrl-]";
// The key after the prefix that is named for showing the host keys.
inline constexpr char terminal_keys_key = '?';

// Every host key. A person who leaves (the quit key, closing the window) ends
// the run at once with person_left_status.
inline constexpr HostKey host_keys[] = {
    {HostAction::quit, machine::PcKey::f9, true, false, false, "Ctrl+F9", 'q', "quit", "quit at once (status 0)"},
    {HostAction::pause, machine::PcKey::pause, false, false, false, "Pause", 'p', "pause",
     "pause or resume the program"},
    {HostAction::pause, machine::PcKey::pause, false, true, false, "Alt+Pause", 0, "pause",
     "pause or resume the program"},
    {HostAction::slower, machine::PcKey::f11, true, false, false, "Ctrl+F11", '-', "slower",
     "slower, down through 486, 386, 286 and 8086"},
    {HostAction::faster, machine::PcKey::f12, true, false, false, "Ctrl+F12", '+', "faster",
     "faster, up through 286, 386, 486 and max"},
    {HostAction::mute, machine::PcKey::f8, true, false, false, "Ctrl+F8", 'm', "mute", "mute or unmute the speaker"},
    {HostAction::screenshot, machine::PcKey::f5, true, false, false, "Ctrl+F5", 's', "shot",
     "screenshot PROGRAM-N.png in the current folder"},
    // Ctrl+Alt+F5 where the window system lets it through (X keeps it for a text console).
    {HostAction::record, machine::PcKey::f5, true, true, false, "Ctrl+Alt+F5", 'r', "record",
     "start or stop recording PROGRAM-N.gif"},
    {HostAction::record, machine::PcKey::f5, true, false, true, "Ctrl+Shift+F5", 0, "record",
     "start or stop recording PROGRAM-N.gif"},
    {HostAction::flash_guard, machine::PcKey::f7, true, false, false, "Ctrl+F7", 'f', "guard",
     "the flash guard off or on"},
    {HostAction::full_screen, machine::PcKey::enter, false, true, false, "Alt+Enter", 0, "full screen",
     "full screen or back"},
    {HostAction::full_screen, machine::PcKey::keypad_enter, false, true, false, "Alt+Enter", 0, "full screen",
     "full screen or back"},
};

// The host key pressed in the window, if any.
std::optional<HostAction> window_host_action(machine::PcKey key, bool ctrl, bool alt, bool shift);
// The host key typed after the terminal's prefix, if any; letters in either case.
std::optional<HostAction> terminal_host_action(uint8_t character);

// The next speed down and up the presets, from full speed (0) to 8086; a
// speed between presets goes to the nearest one that way.
uint32_t slower_speed(uint32_t cycles_per_ms);
uint32_t faster_speed(uint32_t cycles_per_ms);
// "386 (33000 cycles/ms)", "20000 cycles/ms", or "max speed".
std::string speed_name(uint32_t cycles_per_ms);

// The run's state that the host keys change, kept on the display's thread,
// which passes a pause or a speed on to the program's thread.
class HostControls {
 public:
  explicit HostControls(const DisplayOptions& options);

  // Pauses or resumes, changes the speed, mutes or unmutes, switches the flash
  // guard; the display itself does what is left (quit, screenshot, recording,
  // full screen).
  void apply(HostAction action);

  bool paused() const { return paused_; }
  bool muted() const { return muted_; }
  bool flash_guard() const { return flash_guard_; }

  // The program, the speed and what is not as usual, as a window's title:
  // "picshow — 386 (33000 cycles/ms) — paused".
  std::string status() const;

 private:
  std::string program_name_;
  uint32_t speed_;
  bool paused_ = false;
  bool muted_ = false;
  bool flash_guard_;
};

// The terminal's host keys in one line, for its status line.
std::string terminal_host_key_help();
// What the terminal's status line adds for a newcomer's first seconds:
// "Ctrl-] q quit · Ctrl-] ? keys".
std::string terminal_first_hint();

// The keys of an action, as the window and as the terminal name them.
std::string window_host_key_name(HostAction action);
std::string terminal_host_key_name(HostAction action);

// The line a display gives the first time its flash guard holds a frame back,
// with the display's host key that turns it off.
std::string flash_guard_notice(const std::string& host_key);

}  // namespace display
