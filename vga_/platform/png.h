#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Writes an 8-bit RGB PNG of pixels given as 0xRRGGBB, rows top first. Returns
// the reason it failed, or an empty string.
std::string write_png(const std::string& path, int width, int height, const uint32_t* pixels);

}  // namespace platform
