#include "display/key_router.h"

namespace display {

KeyRoute route_key_down(std::optional<machine::PcKey> key, bool ctrl, bool alt, bool shift,
                        std::optional<machine::Keystroke> keystroke) {
  if (std::optional<HostAction> action = key ? window_host_action(*key, ctrl, alt, shift) : std::nullopt) {
    return {.use = KeyUse::host_action, .action = *action};
  }
  if (ctrl && key == machine::PcKey::pause) return {.use = KeyUse::ctrl_break};
  if (keystroke) return {.use = KeyUse::keystroke, .keystroke = *keystroke};
  return {};
}

}  // namespace display
