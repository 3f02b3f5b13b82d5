// Turns a binary greyscale PGM (P5, maxval 255) into the body of a C array
// initializer: one line of decimal bytes per image row, then two zero bytes,
// so that `= {\n#include "OUTPUT.inc"\n};` holds width * height + 2 bytes.
//
//   pgm_to_table INPUT.pgm OUTPUT.inc

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Far beyond any picture a table is made of, and keeps width * height small.
constexpr std::uint64_t largest_side = 65535;

[[noreturn]] void fail(std::string_view path, std::string_view reason) {
  std::cerr << "pgm_to_table: " << path << ": " << reason << '\n';
  std::exit(1);
}

bool is_whitespace(char character) {
  return character == ' ' || character == '\t' || character == '\n' || character == '\r' ||
         character == '\v' || character == '\f';
}

bool is_digit(char character) { return character >= '0' && character <= '9'; }

struct Picture {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::string_view pixels;
};

// Walks the header; '#' starts a comment that runs to the end of its line.
class HeaderReader {
 public:
  explicit HeaderReader(std::string_view bytes) : bytes_(bytes) {}

  bool starts_with_magic() {
    if (!bytes_.starts_with("P5")) return false;
    position_ = 2;
    return true;
  }

  // A number must follow at least one separator.
  std::optional<std::uint64_t> read_number() {
    std::size_t before = position_;
    skip_separators();
    if (position_ == before || position_ == bytes_.size() || !is_digit(bytes_[position_])) {
      return std::nullopt;
    }
    std::uint64_t value = 0;
    while (position_ < bytes_.size() && is_digit(bytes_[position_])) {
      value = value * 10 + static_cast<std::uint64_t>(bytes_[position_] - '0');
      if (value > largest_side) return std::nullopt;
      ++position_;
    }
    return value;
  }

  // Exactly one whitespace byte parts maxval from the pixels; a comment may
  // come first, its newline then being that byte.
  bool skip_last_whitespace() {
    if (position_ < bytes_.size() && bytes_[position_] == '#') {
      while (position_ < bytes_.size() && bytes_[position_] != '\n') ++position_;
    }
    if (position_ == bytes_.size() || !is_whitespace(bytes_[position_])) return false;
    ++position_;
    return true;
  }

  std::string_view rest() const { return bytes_.substr(position_); }

 private:
  void skip_separators() {
    while (position_ < bytes_.size()) {
      if (is_whitespace(bytes_[position_])) {
        ++position_;
      } else if (bytes_[position_] == '#') {
        while (position_ < bytes_.size() && bytes_[position_] != '\n') ++position_;
      } else {
        break;
      }
    }
  }

  std::string_view bytes_;
  std::size_t position_ = 0;
};

std::string read_whole_file(const std::string& path) {
  std::ifstream input(path, std::ios::binary);
  if (!input) fail(path, std::strerror(errno));
  // The stream buffer throws rather than sets a state, e.g. on a directory.
  try {
    std::string bytes{std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
    if (input.bad()) fail(path, "read error");
    return bytes;
  } catch (const std::ios_base::failure&) {
    fail(path, std::strerror(errno));
  }
}

Picture parse_pgm(const std::string& path, std::string_view bytes) {
  HeaderReader header(bytes);
  if (!header.starts_with_magic()) fail(path, "not a binary PGM (no P5 magic)");
  std::optional<std::uint64_t> width = header.read_number();
  if (!width || *width == 0) fail(path, "bad width in header");
  std::optional<std::uint64_t> height = header.read_number();
  if (!height || *height == 0) fail(path, "bad height in header");
  std::optional<std::uint64_t> maxval = header.read_number();
  if (!maxval) fail(path, "bad maxval in header");
  if (*maxval != 255) fail(path, "maxval " + std::to_string(*maxval) + ", only 255 is supported");
  if (!header.skip_last_whitespace()) fail(path, "no whitespace after maxval");

  std::string_view pixels = header.rest();
  std::uint64_t expected = *width * *height;
  if (pixels.size() != expected) {
    fail(path, std::to_string(pixels.size()) + " pixel bytes, " + std::to_string(*width) + "x" +
                   std::to_string(*height) + " needs " + std::to_string(expected));
  }
  return {*width, *height, pixels};
}

std::string table_body(const Picture& picture) {
  std::string body;
  std::size_t next = 0;
  for (std::uint64_t row = 0; row < picture.height; ++row) {
    for (std::uint64_t column = 0; column < picture.width; ++column) {
      if (column != 0) body += ' ';
      body += std::to_string(static_cast<unsigned char>(picture.pixels[next++]));
      body += ',';
    }
    body += '\n';
  }
  // The table ends in two zero bytes past the picture.
  body += "0, 0\n";
  return body;
}

void write_whole_file(const std::string& path, const std::string& bytes) {
  std::ofstream output(path, std::ios::binary | std::ios::trunc);
  if (!output) fail(path, std::strerror(errno));
  output.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  output.close();
  if (!output) {
    std::remove(path.c_str());
    fail(path, "write error");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) fail("usage", "pgm_to_table INPUT.pgm OUTPUT.inc");
  const std::string input_path = argv[1];
  const std::string output_path = argv[2];

  const std::string bytes = read_whole_file(input_path);
  const Picture picture = parse_pgm(input_path, bytes);
  write_whole_file(output_path, table_body(picture));
  std::cout << input_path << ": " << picture.width << 'x' << picture.height << '\n';
  return 0;
}
