#pragma once

#include <string>

namespace machine {
class VideoAdapter;
}

namespace display {

// Writes what the screen shows to the first free PROGRAM-N.png in the current
// folder (picshow-1.png, picshow-2.png…); returns the line that tells the
// person where it went, or why it could not be written.
std::string write_screenshot(const std::string& program_name, const machine::VideoAdapter& video);

}  // namespace display
