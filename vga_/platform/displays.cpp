#include "platform/displays.h"

#include <array>

#if defined(__EMSCRIPTEN__)
#include "display/web/web_display.h"
#else
#include "display/terminal/terminal_display.h"
#include "display/window/window_display.h"
#endif
#include "settings/settings.h"

namespace platform {
namespace {

// Headless runs are asked for by name only: a person who starts a program
// expects to see it.
bool never() { return false; }

#if defined(__EMSCRIPTEN__)
// A page is open whenever the program runs at all.
bool page_open() { return true; }
#endif

// In the order of display_names, which is the order of preference.
constexpr std::array displays = {
#if defined(__EMSCRIPTEN__)
    DisplayEntry{"web", display::open_web_display, page_open, false},
#else
    DisplayEntry{"window", display::open_window_display, display::graphical_session, false},
    DisplayEntry{"terminal", display::open_terminal_display, display::terminal_display_available, true},
#endif
    DisplayEntry{"none", nullptr, never, false},
};

constexpr bool same_names() {
  if (displays.size() != std::size(display_names)) return false;
  for (size_t index = 0; index < displays.size(); ++index) {
    if (displays[index].name != display_names[index]) return false;
  }
  return true;
}
static_assert(same_names(), "every display the settings name has its entry, in the same order");

}  // namespace

const DisplayEntry* find_display(std::string_view name) {
  for (const DisplayEntry& entry : displays) {
    if (name == entry.name) return &entry;
  }
  return nullptr;
}

std::vector<const DisplayEntry*> available_displays() {
  std::vector<const DisplayEntry*> available;
  for (const DisplayEntry& entry : displays) {
    if (entry.available()) available.push_back(&entry);
  }
  return available;
}

}  // namespace platform
