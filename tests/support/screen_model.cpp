#include "support/screen_model.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "machine/code_page_437.h"
#include "machine/vga.h"

uint32_t xterm_colour(int index) {
  if (index >= 232) {
    uint32_t level = 8 + 10 * (index - 232);
    return level << 16 | level << 8 | level;
  }
  static constexpr uint32_t levels[6] = {0, 95, 135, 175, 215, 255};
  int cube = index - 16;
  return levels[cube / 36] << 16 | levels[cube / 6 % 6] << 8 | levels[cube % 6];
}

uint32_t nearest_of_256(uint32_t colour) {
  auto distance = [](uint32_t a, uint32_t b) {
    int sum = 0;
    for (int shift : {16, 8, 0}) {
      int difference = int(a >> shift & 0xFF) - int(b >> shift & 0xFF);
      sum += difference * difference;
    }
    return sum;
  };
  uint32_t nearest = xterm_colour(16);
  for (int index = 17; index < 256; ++index) {
    if (distance(colour, xterm_colour(index)) < distance(colour, nearest)) nearest = xterm_colour(index);
  }
  return nearest;
}

std::string colour_name(std::optional<uint32_t> colour) {
  if (!colour) return "default";
  char name[8];
  std::snprintf(name, sizeof name, "%06x", *colour);
  return name;
}

std::string picture_differences(const ScreenModel& screen, const picture::RgbPicture& picture, const Area& area,
                                bool status_line) {
  std::string differences;
  int count = 0;
  for (int row = 0; row < screen.rows() - (status_line ? 1 : 0); ++row) {
    for (int column = 0; column < screen.columns(); ++column) {
      int picture_row = row - area.top;
      int picture_column = column - area.left;
      std::optional<uint32_t> upper, lower;
      if (picture_row >= 0 && picture_row < area.rows && picture_column >= 0 && picture_column < area.columns) {
        int x = source_column(picture_column, area);
        upper = picture[source_row(2 * picture_row, area) * 320 + x];
        lower = picture[source_row(2 * picture_row + 1, area) * 320 + x];
      }
      auto [shown_upper, shown_lower] = screen.halves(row, column);
      bool blank = screen.at(row, column).glyph == " ";
      if (shown_upper == upper && shown_lower == lower && (upper || blank)) continue;
      if (++count <= 5) {
        differences += "cell " + std::to_string(row) + "," + std::to_string(column) + " shows '" +
                       screen.at(row, column).glyph + "' " + colour_name(shown_upper) + "/" + colour_name(shown_lower) +
                       ", not " + colour_name(upper) + "/" + colour_name(lower) + "\n";
      }
    }
  }
  if (count > 5) differences += "and " + std::to_string(count - 5) + " more\n";
  return differences;
}

picture::RgbPicture in_256_colours(const picture::RgbPicture& picture) {
  std::map<uint32_t, uint32_t> nearest;
  picture::RgbPicture shown;
  for (size_t index = 0; index < picture.size(); ++index) {
    auto found = nearest.try_emplace(picture[index], 0);
    if (found.second) found.first->second = nearest_of_256(picture[index]);
    shown[index] = found.first->second;
  }
  return shown;
}

std::string utf8(char32_t character) {
  std::string bytes;
  if (character < 0x80) {
    bytes += char(character);
  } else if (character < 0x800) {
    bytes += char(0xC0 | character >> 6);
    bytes += char(0x80 | (character & 0x3F));
  } else {
    bytes += char(0xE0 | character >> 12);
    bytes += char(0x80 | (character >> 6 & 0x3F));
    bytes += char(0x80 | (character & 0x3F));
  }
  return bytes;
}

std::string text_differences(const ScreenModel& screen, const Cells& cells, const TextLook& look, int left, int top,
                             bool status_line) {
  std::string differences;
  int count = 0;
  for (int row = 0; row < screen.rows() - (status_line ? 1 : 0); ++row) {
    for (int column = 0; column < screen.columns(); ++column) {
      const ScreenModel::Cell& shown = screen.at(row, column);
      int text_row = row - top, text_column = column - left;
      std::string glyph = " ";
      std::optional<uint32_t> foreground, background;
      if (text_row >= 0 && text_row < 25 && text_column >= 0 && text_column < 80) {
        int cell = text_row * 80 + text_column;
        CellInk ink = cell_ink(cells[cell * 2 + 1], look);
        char32_t character = machine::screen_character(cells[cell * 2]);
        if (ink.ink != ink.paper && character != U' ') {
          glyph = utf8(character);
          foreground = attribute_colour(ink.ink);
        }
        background = attribute_colour(ink.paper);
      }
      bool same = shown.glyph == glyph && shown.background == background &&
                  (glyph == " " || shown.foreground == foreground);
      if (same || (!background && shown.glyph == " ")) continue;
      if (++count <= 5) {
        differences += "cell " + std::to_string(row) + "," + std::to_string(column) + " shows '" + shown.glyph + "' " +
                       colour_name(shown.foreground) + "/" + colour_name(shown.background) + ", not '" + glyph +
                       "' " + colour_name(foreground) + "/" + colour_name(background) + "\n";
      }
    }
  }
  if (count > 5) differences += "and " + std::to_string(count - 5) + " more\n";
  return differences;
}

std::unique_ptr<picture::Frame> text_frame(const Cells& cells, const TextLook& look) {
  auto frame = std::make_unique<picture::Frame>();
  frame->mode = machine::text_mode;
  std::copy(cells.begin(), cells.end(), frame->cells.begin());
  for (int index = 0; index < 256; ++index) frame->palette[index] = machine::text_palette_entry(uint8_t(index));
  frame->attribute_colours = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                              0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  frame->blinking = look.blinking;
  frame->blinking_characters_shown = look.blinking_characters_shown;
  frame->cursor_cell = look.cursor_cell;
  frame->cursor_first_line = uint8_t(look.first_line);
  frame->cursor_last_line = uint8_t(look.last_line);
  return frame;
}

std::string last_cursor_shape(const std::string& bytes) {
  std::string shape;
  for (size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
    size_t end = bytes.find_first_not_of("0123456789", at + 2);
    if (end != std::string::npos && bytes.compare(end, 2, " q") == 0) shape = bytes.substr(at, end + 2 - at);
  }
  return shape;
}
