#include "display/display.h"

#include <array>

namespace display {
namespace {

bool always() { return true; }

// In order of preference when VGA_DISPLAY is not set.
const std::array displays = {
    DisplayEntry{"none", nullptr, always},
};

}  // namespace

const DisplayEntry* find_display(const std::string& name) {
  for (const DisplayEntry& entry : displays) {
    if (name == entry.name) return &entry;
  }
  return nullptr;
}

const DisplayEntry& default_display() {
  for (const DisplayEntry& entry : displays) {
    if (entry.available()) return entry;
  }
  return displays.back();
}

std::string display_names() {
  std::string names;
  for (const DisplayEntry& entry : displays) names += (names.empty() ? "" : ", ") + std::string(entry.name);
  return names;
}

}  // namespace display
