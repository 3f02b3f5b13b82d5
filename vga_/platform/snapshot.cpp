#include "platform/snapshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "display/picture.h"
#include "machine/machine.h"
#include "machine/memory.h"
#include "platform/png.h"
#include "platform/process.h"
#include "platform/trace.h"

namespace platform {

void write_shot(const std::string& path) {
  trace("shot %s", path.c_str());
  auto frame = std::make_unique<display::Frame>();
  auto picture = std::make_unique<display::RgbPicture>();
  display::capture_frame(machine::pc().video, *frame);
  display::to_rgb(*frame, *picture);
  std::string error = write_png(path, display::picture_width, display::picture_height, picture->data());
  if (!error.empty()) fail("VGA_KEYS: cannot write the shot " + path + ": " + error);
}

void write_dump(const std::string& path) {
  trace("dump %s", path.c_str());
  std::vector<uint8_t> bytes;
  bytes.reserve(machine::video_window_size + 768 + 1);
  for (uint32_t offset = 0; offset < machine::video_window_size; ++offset) {
    bytes.push_back(machine::load_byte(machine::video_window + offset));
  }
  const machine::VideoAdapter& video = machine::pc().video;
  for (int index = 0; index < 256; ++index) {
    machine::Rgb entry = video.dac_register(static_cast<uint8_t>(index));
    bytes.insert(bytes.end(), {entry.red, entry.green, entry.blue});
  }
  bytes.push_back(video.mode());

  std::FILE* out = std::fopen(path.c_str(), "wb");
  bool written = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  int error = errno;
  if (out && std::fclose(out) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) fail("VGA_KEYS: cannot write the dump " + path + ": " + std::strerror(error));
}

}  // namespace platform
