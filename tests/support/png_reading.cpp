#include "support/png_reading.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <iterator>

namespace {

uint32_t big_endian(const std::string& bytes, size_t at) {
  return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
         uint32_t(uint8_t(bytes[at + 2])) << 8 | uint8_t(bytes[at + 3]);
}

}  // namespace

std::optional<Png> read_indexed_png(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  if (bytes.substr(0, 8) != "\x89PNG\r\n\x1a\n") {
    ADD_FAILURE() << path << " is no PNG";
    return std::nullopt;
  }
  Png png;
  std::string compressed;
  for (size_t at = 8; at + 12 <= bytes.size();) {
    uint32_t length = big_endian(bytes, at);
    std::string type = bytes.substr(at + 4, 4);
    if (at + 12 + length > bytes.size()) break;
    std::string data = bytes.substr(at + 8, length);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + at + 4), length + 4);
    EXPECT_EQ(crc, big_endian(bytes, at + 8 + length)) << type << " chunk's CRC";
    if (type == "IHDR") {
      png.width = big_endian(data, 0);
      png.height = big_endian(data, 4);
      EXPECT_EQ(data.substr(8), std::string("\x08\x03\x00\x00\x00", 5)) << "not 8-bit indexed";
    } else if (type == "PLTE") {
      for (size_t entry = 0; entry + 3 <= data.size(); entry += 3) {
        png.palette.push_back(uint32_t(uint8_t(data[entry])) << 16 | uint32_t(uint8_t(data[entry + 1])) << 8 |
                              uint8_t(data[entry + 2]));
      }
    } else if (type == "IDAT") {
      compressed += data;
    } else if (type == "IEND") {
      png.rows.resize(size_t(png.height) * (png.width + 1));
      uLongf size = png.rows.size();
      int result = uncompress(png.rows.data(), &size, reinterpret_cast<const Bytef*>(compressed.data()),
                              compressed.size());
      if (result != Z_OK || size != png.rows.size()) {
        ADD_FAILURE() << path << ": the picture does not inflate to its rows";
        return std::nullopt;
      }
      return png;
    }
    at += 12 + length;
  }
  ADD_FAILURE() << path << " ends before its IEND chunk";
  return std::nullopt;
}

uint32_t shown(const machine::Rgb& levels) {
  auto eight = [](uint32_t level) { return level << 2 | level >> 4; };
  return eight(levels.red) << 16 | eight(levels.green) << 8 | eight(levels.blue);
}
