#pragma once

#include "support/launch.h"

// The flash guard as a run has it by default and turned off, for the tests
// that hold a display's picture to it.
struct GuardSetting {
  const char* name;
  Environment settings;
  bool guarded;
};
inline const GuardSetting guard_settings[] = {{"by default", {}, true},
                                              {"VGA_FLASH_GUARD=off", {{"VGA_FLASH_GUARD", "off"}}, false}};
