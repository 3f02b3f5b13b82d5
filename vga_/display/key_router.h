#pragma once

#include <optional>

#include "display/host_controls.h"
#include "machine/keyboard.h"
#include "machine/pc_keyboard.h"

namespace display {

// What a key pressed in the window or on the page is for: a host key, which
// the program never sees; Ctrl-Break, which sets the BIOS's break flag instead
// of buffering a key; a keystroke for the program; or nothing at once (its
// character may follow as text).
enum class KeyUse { host_action, ctrl_break, keystroke, nothing };

struct KeyRoute {
  KeyUse use = KeyUse::nothing;
  // For KeyUse::host_action.
  HostAction action = HostAction::quit;
  // For KeyUse::keystroke.
  machine::Keystroke keystroke{};
  // A host key and Ctrl-Break keep back the text their key press brings.
  bool drops_text() const { return use == KeyUse::host_action || use == KeyUse::ctrl_break; }
};

// Routes a key press: key is the PC key at its place (none for a key the PC
// has not), alt either Alt, and keystroke what KeyPresses made of the press.
KeyRoute route_key_down(std::optional<machine::PcKey> key, bool ctrl, bool alt, bool shift,
                        std::optional<machine::Keystroke> keystroke);

}  // namespace display
