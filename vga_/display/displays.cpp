#include "display/display.h"

#include <array>

#include "display/terminal/terminal_display.h"
#include "display/window/window_display.h"

namespace display {
namespace {

// Headless runs are asked for by name only: a person who starts a program
// expects to see it.
bool never() { return false; }

// In order of preference when VGA_DISPLAY is not set.
const std::array displays = {
    DisplayEntry{"window", open_window_display, graphical_session},
    DisplayEntry{"terminal", open_terminal_display, terminal_display_available},
    DisplayEntry{"none", nullptr, never},
};

}  // namespace

const DisplayEntry* find_display(const std::string& name) {
  for (const DisplayEntry& entry : displays) {
    if (name == entry.name) return &entry;
  }
  return nullptr;
}

const DisplayEntry* default_display() {
  for (const DisplayEntry& entry : displays) {
    if (entry.available()) return &entry;
  }
  return nullptr;
}

std::string display_names(const std::string& except) {
  std::string names;
  for (const DisplayEntry& entry : displays) {
    if (entry.name != except) names += (names.empty() ? "" : ", ") + std::string(entry.name);
  }
  return names;
}

}  // namespace display
