#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace machine {
class VideoAdapter;
}

namespace picture {

// A PNG of what the screen shows now, blinking included: 320 × 200 in mode
// 13h, 720 × 400 in text mode, in indexed colour.
std::vector<uint8_t> encode_shot(const machine::VideoAdapter& video);
// Writes that as write_file does. Throws std::runtime_error with the reason
// when it cannot be written.
void write_shot(const std::string& path, const machine::VideoAdapter& video);

}  // namespace picture
