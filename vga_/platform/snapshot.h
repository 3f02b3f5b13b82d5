#pragma once

#include <string>

namespace platform {

// A PNG of what the screen shows now. Ends the run when it cannot be written.
void write_shot(const std::string& path);
// The video window, the DAC as red, green, blue levels and the mode, for tests.
void write_dump(const std::string& path);

}  // namespace platform
