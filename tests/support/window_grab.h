#pragma once

// Grabs of a window as the X server shows it, held against the pictures a
// headless run gives.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "machine/vga.h"
#include "support/program_run.h"

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  uint32_t at(int x, int y) const {
    const uint8_t* pixel = &rgb[(size_t(y) * width + x) * 3];
    return uint32_t{pixel[0]} << 16 | uint32_t{pixel[1]} << 8 | pixel[2];
  }
};

// A binary PPM (P6) with 8-bit levels, as import writes it with -depth 8.
std::optional<Image> read_ppm(const std::string& path);

uint32_t shown_colour(const machine::Rgb& levels);

// Where a picture of columns × rows at the aspect lies in a grab of the
// window, as large as fits and centred.
struct PictureOnScreen {
  int left = 0, top = 0, width = 0, height = 0;
  int columns, rows;
  PictureOnScreen(const Image& grab, double aspect, int columns = 320, int rows = 200)
      : width(grab.width), height(grab.height), columns(columns), rows(rows) {
    if (grab.width >= grab.height * aspect) {
      width = static_cast<int>(std::lround(grab.height * aspect));
    } else {
      height = static_cast<int>(std::lround(grab.width / aspect));
    }
    left = (grab.width - width) / 2;
    top = (grab.height - height) / 2;
  }
  // The window's point at the middle of a picture pixel.
  int x(int column) const { return left + static_cast<int>((column + 0.5) * width / columns); }
  int y(int row) const { return top + static_cast<int>((row + 0.5) * height / rows); }
  // What is wrong with the black bars around the picture; empty when nothing.
  std::string bars_problem(const Image& grab) const {
    for (int y = 0; y < grab.height; ++y) {
      for (int x = 0; x < grab.width; ++x) {
        bool in_picture = x >= left && x < left + width && y >= top && y < top + height;
        if (!in_picture && grab.at(x, y) != 0) {
          std::ostringstream problem;
          problem << "the bar at " << x << "," << y << " is not black in a " << grab.width << "x" << grab.height
                  << " window";
          return problem.str();
        }
      }
    }
    return "";
  }
};

enum class Palette { the_dumps, any };

// What is wrong with a grab of the window that should show the dump's picture
// at the aspect, as large as fits, centred, with black bars; empty when nothing.
// The centre of each picture pixel on the screen must show the pixel's colour:
// the dump's own, or for Palette::any whatever colour the pixel's index has
// at the moment of the grab, the same for every pixel of that index.
std::string picture_mismatch(const Image& grab, const Dump& dump, bool square, Palette palette,
                             size_t fewest_colours = 10);

// What is wrong with a grab of the window that should show a text screen's
// 720 × 400 picture at 4:3, as large as fits, centred, with black bars; empty
// when nothing. Where two dots meet the sharp scaling may blend the screen
// pixel between them, so each dot whose neighbours all share its colour must
// show that colour exactly at its middle; a blank window would show fewer
// colours than fewest_colours among those dots.
std::string text_mismatch(const Image& grab, const std::vector<uint32_t>& expected, size_t fewest_colours = 8);
