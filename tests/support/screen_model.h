#pragma once

// A terminal's screen as the terminal display paints it and tmux captures it,
// held against the pictures and text screens a headless run gives.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "picture/frame.h"
#include "support/text_screen.h"

// The colours of xterm's 256 that do not depend on the terminal's own choice:
// the 6 × 6 × 6 cube from 16 and the 24 greys from 232.
uint32_t xterm_colour(int index);

// The nearest of those to a colour, by the distance in RGB; on a tie the first.
uint32_t nearest_of_256(uint32_t colour);

// Where the picture goes, in cells from the top left.
struct Area {
  int left, top, columns, rows;
};

// The picture's column for a cell column and its row for a half row: the
// pixel nearest to the middle of the half cell.
inline int source_column(int column, const Area& area) { return (2 * column + 1) * 320 / (2 * area.columns); }
inline int source_row(int half_row, const Area& area) { return (2 * half_row + 1) * 200 / (4 * area.rows); }

// A terminal screen as far as the terminal display and tmux's capture-pane use
// one: cursor moves, 24-bit colours, clearing, and one character per cell.
class ScreenModel {
 public:
  struct Cell {
    std::string glyph = " ";
    std::optional<uint32_t> foreground;
    std::optional<uint32_t> background;
    bool written = false;
  };

  ScreenModel(int columns, int rows) : columns_(columns), rows_(rows), cells_(size_t(columns) * rows) {}

  void apply(std::string_view bytes) {
    size_t position = 0;
    while (position < bytes.size()) {
      char byte = bytes[position];
      if (byte == '\x1b' && position + 1 < bytes.size() && bytes[position + 1] == '[') {
        size_t final = position + 2;
        while (final < bytes.size() && (bytes[final] < 0x40 || bytes[final] > 0x7E)) ++final;
        if (final == bytes.size()) return;
        control(bytes.substr(position + 2, final - position - 2), bytes[final]);
        position = final + 1;
      } else if (byte == '\n') {
        ++row_;
        column_ = 0;
        ++position;
      } else if (byte == '\r') {
        column_ = 0;
        ++position;
      } else if (static_cast<unsigned char>(byte) < 0x20) {
        ++position;
      } else {
        size_t length = 1;
        while (position + length < bytes.size() && (static_cast<unsigned char>(bytes[position + length]) & 0xC0) == 0x80) {
          ++length;
        }
        if (row_ >= 0 && row_ < rows_ && column_ >= 0 && column_ < columns_) {
          cells_[size_t(row_) * columns_ + column_] = {std::string(bytes.substr(position, length)), foreground_,
                                                       background_, true};
        }
        ++column_;
        position += length;
      }
    }
  }

  const Cell& at(int row, int column) const { return cells_[size_t(row) * columns_ + column]; }

  // The colours of the upper and the lower half, empty for the terminal's own.
  std::pair<std::optional<uint32_t>, std::optional<uint32_t>> halves(int row, int column) const {
    const Cell& cell = at(row, column);
    if (cell.glyph == "\u2580") return {cell.foreground, cell.background};
    if (cell.glyph == "\u2584") return {cell.background, cell.foreground};
    if (cell.glyph == "\u2588") return {cell.foreground, cell.foreground};
    if (cell.glyph == " ") return {cell.background, cell.background};
    return {};
  }

  int written_cells() const {
    int count = 0;
    for (const Cell& cell : cells_) count += cell.written;
    return count;
  }

  // What the row says, without its trailing blanks.
  std::string text(int row) const {
    std::string line;
    for (int column = 0; column < columns_; ++column) line += at(row, column).glyph;
    return line.substr(0, line.find_last_not_of(' ') + 1);
  }

  int columns() const { return columns_; }
  int rows() const { return rows_; }

 private:
  void control(std::string_view parameters, char final) {
    // Private modes (the cursor shown or hidden) and the cursor's shape leave the cells.
    if (parameters.find('?') != std::string_view::npos || final == 'q') return;
    std::vector<int> numbers;
    std::istringstream in{std::string(parameters)};
    for (std::string number; std::getline(in, number, ';');) numbers.push_back(number.empty() ? 0 : std::stoi(number));
    if (final == 'H') {
      row_ = (numbers.size() > 0 && numbers[0] > 0 ? numbers[0] : 1) - 1;
      column_ = (numbers.size() > 1 && numbers[1] > 0 ? numbers[1] : 1) - 1;
    } else if (final == 'C') {
      column_ += numbers.empty() || numbers[0] == 0 ? 1 : numbers[0];
    } else if (final == 'J') {
      for (Cell& cell : cells_) cell = {" ", std::nullopt, background_, false};
    } else if (final == 'K' && row_ >= 0 && row_ < rows_) {
      for (int column = std::max(column_, 0); column < columns_; ++column) {
        cells_[size_t(row_) * columns_ + column] = {" ", std::nullopt, background_, false};
      }
    } else if (final == 'm') {
      if (numbers.empty()) numbers.push_back(0);
      for (size_t index = 0; index < numbers.size(); ++index) {
        int number = numbers[index];
        if (number == 0) foreground_ = background_ = std::nullopt;
        if (number == 39) foreground_ = std::nullopt;
        if (number == 49) background_ = std::nullopt;
        if ((number == 38 || number == 48) && index + 4 < numbers.size() && numbers[index + 1] == 2) {
          uint32_t colour = uint32_t(numbers[index + 2]) << 16 | uint32_t(numbers[index + 3]) << 8 | numbers[index + 4];
          (number == 38 ? foreground_ : background_) = colour;
          index += 4;
        } else if ((number == 38 || number == 48) && index + 2 < numbers.size() && numbers[index + 1] == 5) {
          (number == 38 ? foreground_ : background_) = xterm_colour(numbers[index + 2]);
          index += 2;
        }
      }
    }
  }

  int columns_;
  int rows_;
  std::vector<Cell> cells_;
  int row_ = 0;
  int column_ = 0;
  std::optional<uint32_t> foreground_;
  std::optional<uint32_t> background_;
};

std::string colour_name(std::optional<uint32_t> colour);

// Empty when the screen shows the picture in the area and nothing around it
// (the bottom row aside, when it holds a status line); otherwise the first differences.
std::string picture_differences(const ScreenModel& screen, const picture::RgbPicture& picture, const Area& area,
                                bool status_line = false);

// The picture as a terminal of 256 colours shows it.
picture::RgbPicture in_256_colours(const picture::RgbPicture& picture);

std::string utf8(char32_t character);

// Empty when the screen shows the 80 × 25 cells from the top left given, as
// the terminal's characters in their colours, and nothing around them;
// otherwise the first differences. A blank needs only its background.
// The bottom row aside, when it holds a status line.
std::string text_differences(const ScreenModel& screen, const Cells& cells, const TextLook& look, int left, int top,
                             bool status_line = false);

// A text mode frame of the cells, with the palette and registers a mode switch loads.
std::unique_ptr<picture::Frame> text_frame(const Cells& cells, const TextLook& look);

// The last of the terminal's cursor shapes (DECSCUSR) in the bytes, empty for none.
std::string last_cursor_shape(const std::string& bytes);
