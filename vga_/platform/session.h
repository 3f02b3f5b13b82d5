#pragma once

#include <cstdint>
#include <optional>

#include "platform/key_script.h"

namespace platform {

// What the settings and the chosen display decide about this run, read by the services.
struct Session {
  KeyScriptReader key_script;
  // A display takes a person's keys, so an empty keyboard is worth waiting on.
  bool person_can_type = false;
  std::optional<int64_t> fixed_time;
  // Whether the run ends by tracing the emulated cycles it used.
  bool trace_cycles = false;
  // A window shows square pixels rather than a VGA monitor's 4:3 picture.
  bool square_pixels = false;
};

Session& session();

}  // namespace platform
