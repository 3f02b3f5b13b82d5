#include "picture/dump.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "machine/vga.h"
#include "picture/output_file.h"

namespace picture {

Dump capture_dump(const machine::VideoAdapter& video) {
  Dump dump;
  machine::copy_out(machine::video_window, dump.window.data(), machine::video_window_size);
  for (int index = 0; index < 256; ++index) dump.dac[index] = video.dac_register(static_cast<uint8_t>(index));
  dump.mode = video.mode();
  return dump;
}

std::vector<uint8_t> encode_dump(const Dump& dump) {
  std::vector<uint8_t> bytes(dump.window.begin(), dump.window.end());
  bytes.reserve(dump_file_size);
  for (const machine::Rgb& entry : dump.dac) bytes.insert(bytes.end(), {entry.red, entry.green, entry.blue});
  bytes.push_back(dump.mode);
  return bytes;
}

Dump decode_dump(const std::vector<uint8_t>& bytes) {
  if (bytes.size() != dump_file_size) {
    throw std::runtime_error("holds " + std::to_string(bytes.size()) + " bytes, not a dump of " +
                             std::to_string(dump_file_size));
  }
  Dump dump;
  std::copy_n(bytes.begin(), machine::video_window_size, dump.window.begin());
  for (int index = 0; index < 256; ++index) {
    const uint8_t* levels = &bytes[machine::video_window_size + index * 3];
    dump.dac[index] = {levels[0], levels[1], levels[2]};
  }
  dump.mode = bytes.back();
  return dump;
}

void write_dump(const std::string& path, const Dump& dump) { write_file(path, encode_dump(dump)); }

Dump read_dump(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(std::strerror(errno));
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  return decode_dump(bytes);
}

TextCells capture_text_cells() {
  TextCells cells;
  machine::copy_out(machine::text_window, cells.data(), machine::text_screen_bytes);
  return cells;
}

void write_text_cells(const std::string& path, const TextCells& cells) {
  write_file(path, std::vector<uint8_t>(cells.begin(), cells.end()));
}

}  // namespace picture
