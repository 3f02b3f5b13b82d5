/*
 * Judges whether a grabbed window shows the picture it should. A grab is parsed into an Image, and
 * PictureOnScreen maps a picture pixel to the window point at its middle, where the colours are
 * compared. Both checks stop at the first wrong pixel and describe it, then require enough
 * different colours, and look at the black bars last; an empty string means that all matched.
 */
#include "support/window_grab.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "picture/frame.h"
#include "support/output_files.h"
#include "support/text_screen.h"

std::optional<Image> read_ppm(const std::string& path) {
  std::istringstream in(file_contents(path));
  std::string magic;
  Image image;
  int maximum = 0;
  in >> magic >> image.width >> image.height >> maximum;
  // Exactly one whitespace byte ends the header. Skipping more would eat pixel bytes that happen
  // to look like whitespace, such as a level of 32.
  in.get();
  if (magic != "P6" || maximum != 255 || image.width <= 0 || image.height <= 0) return std::nullopt;
  image.rgb.resize(size_t(image.width) * image.height * 3);
  in.read(reinterpret_cast<char*>(image.rgb.data()), std::streamsize(image.rgb.size()));
  // A file with too few pixel bytes gives no image, rather than one padded with black.
  if (in.gcount() != std::streamsize(image.rgb.size())) return std::nullopt;
  return image;
}

uint32_t shown_colour(const machine::Rgb& levels) {
  return uint32_t{picture::to_8_bits(levels.red)} << 16 | uint32_t{picture::to_8_bits(levels.green)} << 8 |
         picture::to_8_bits(levels.blue);
}

std::string picture_mismatch(const Image& grab, const Dump& dump, bool square, Palette palette,
                             size_t fewest_colours) {
  // In a 640 × 480 grab the aspect 1.6 gives a picture 400 high with bars of 40 above and below;
  // 4:3 fills the window.
  PictureOnScreen on_screen(grab, square ? 320.0 / 200 : 4.0 / 3);
  std::ostringstream problem;
  std::map<uint8_t, uint32_t> colour_of_index;
  std::set<uint32_t> colours;
  for (int row = 0; row < 200; ++row) {
    for (int column = 0; column < 320; ++column) {
      int x = on_screen.x(column);
      int y = on_screen.y(row);
      uint8_t index = dump.window[row * 320 + column];
      uint32_t colour = grab.at(x, y);
      colours.insert(colour);
      // emplace keeps an entry already there, so with Palette::any the first pixel of an index
      // sets the colour that its later pixels must match.
      uint32_t expected = palette == Palette::the_dumps ? shown_colour(dump.dac[index])
                                                         : colour_of_index.emplace(index, colour).first->second;
      if (colour != expected) {
        problem << "picture pixel " << row << "," << column << " (index " << int(index) << ") shows " << std::hex
                << colour << " at " << std::dec << x << "," << y << ", not " << std::hex << expected;
        return problem.str();
      }
    }
  }
  // A blank window would show every index in one colour.
  if (colours.size() < fewest_colours) return "the picture shows only " + std::to_string(colours.size()) + " colours";
  return on_screen.bars_problem(grab);
}

std::string text_mismatch(const Image& grab, const std::vector<uint32_t>& expected, size_t fewest_colours) {
  PictureOnScreen on_screen(grab, 4.0 / 3, text_width, text_height);
  // Clamping repeats the edge dots outward, so a dot on the border is judged by its neighbours
  // inside the picture.
  auto dot = [&](int row, int column) {
    return expected[size_t(std::clamp(row, 0, text_height - 1)) * text_width + std::clamp(column, 0, text_width - 1)];
  };
  std::ostringstream problem;
  int checked = 0;
  std::set<uint32_t> colours;
  for (int row = 0; row < text_height; ++row) {
    for (int column = 0; column < text_width; ++column) {
      uint32_t colour = dot(row, column);
      bool even = true;
      for (int near_row = row - 1; near_row <= row + 1; ++near_row) {
        for (int near_column = column - 1; near_column <= column + 1; ++near_column) {
          even = even && dot(near_row, near_column) == colour;
        }
      }
      if (!even) continue;
      int x = on_screen.x(column);
      int y = on_screen.y(row);
      ++checked;
      colours.insert(colour);
      if (grab.at(x, y) != colour) {
        problem << "text dot " << row << "," << column << " (cell " << row / 16 << "," << column / 9 << ") shows "
                << std::hex << grab.at(x, y) << " at " << std::dec << x << "," << y << ", not " << std::hex << colour;
        return problem.str();
      }
    }
  }
  // Blended dots are skipped above, so a minimum keeps a pass from resting on a few: at 720 × 400,
  // 144000 dots.
  if (checked < text_width * text_height / 2 || colours.size() < fewest_colours) return "too few dots to check";
  return on_screen.bars_problem(grab);
}
