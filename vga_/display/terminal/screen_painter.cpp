#include "display/terminal/screen_painter.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "machine/code_page_437.h"

namespace display::terminal {

using picture::picture_height;
using picture::picture_width;
using picture::RgbPicture;

namespace {

// No 24-bit colour has this value: a cell or colour not known to be on screen.
constexpr uint32_t unknown_colour = 0xFFFFFFFF;

constexpr char upper_half[] = "\u2580";
constexpr char lower_half[] = "\u2584";
constexpr char full_block[] = "\u2588";

void append_number(std::string& out, int number) {
  char digits[12];
  auto [end, error] = std::to_chars(digits, digits + sizeof digits, number);
  out.append(digits, end);
}

// The colour's parameters after 38 or 48: 2 and its levels, or 5 and its index.
void append_colour(std::string& out, ColourDepth depth, uint32_t colour) {
  if (depth == ColourDepth::xterm_256) {
    out += "5;";
    append_number(out, static_cast<int>(colour));
    return;
  }
  out += "2;";
  append_number(out, colour >> 16 & 0xFF);
  out += ';';
  append_number(out, colour >> 8 & 0xFF);
  out += ';';
  append_number(out, colour & 0xFF);
}

// The levels of the xterm colour cube's six steps.
constexpr int cube_levels[6] = {0, 95, 135, 175, 215, 255};

int nearest_cube_step(int level) {
  int step = 0;
  while (step < 5 && level * 2 > cube_levels[step] + cube_levels[step + 1]) ++step;
  return step;
}

int square_distance(uint32_t a, uint32_t b) {
  int distance = 0;
  for (int shift : {16, 8, 0}) {
    int difference = int(a >> shift & 0xFF) - int(b >> shift & 0xFF);
    distance += difference * difference;
  }
  return distance;
}

// As much of the status text as fits in the columns, a character a column
// (the text is UTF-8); how many columns it takes.
std::string_view fitted(std::string_view text, int columns, int& width) {
  size_t position = 0;
  for (width = 0; position < text.size(); ++width) {
    if (width == columns) return text.substr(0, position);
    ++position;
    while (position < text.size() && (static_cast<unsigned char>(text[position]) & 0xC0) == 0x80) ++position;
  }
  return text;
}


// Writes cells in order, sending a colour or a cursor move only when the
// terminal's own would not do. Knows nothing of the terminal at the start.
class CellWriter {
 public:
  CellWriter(std::string& out, int columns, ColourDepth depth) : out_(out), columns_(columns), depth_(depth) {}

  void write(int row, int column, uint32_t upper, uint32_t lower) {
    move_to(row, column);
    // Of the glyphs that show the two colours, the one that needs fewer colour changes.
    if (upper == lower) {
      if (background_ == upper) {
        out_ += ' ';
      } else if (foreground_ == upper) {
        out_ += full_block;
      } else {
        set_colours(foreground_, upper);
        out_ += ' ';
      }
    } else {
      int changes_for_upper = (foreground_ != upper) + (background_ != lower);
      int changes_for_lower = (foreground_ != lower) + (background_ != upper);
      if (changes_for_upper <= changes_for_lower) {
        set_colours(upper, lower);
        out_ += upper_half;
      } else {
        set_colours(lower, upper);
        out_ += lower_half;
      }
    }
    advance();
  }

  // One character of the Basic Multilingual Plane; a space needs only its background.
  void write_character(int row, int column, char32_t character, uint32_t foreground, uint32_t background) {
    move_to(row, column);
    set_colours(character == U' ' ? foreground_ : foreground, background);
    machine::append_utf8(out_, character);
    advance();
  }

  // The whole row, in the terminal's own colours: the text as far as it
  // fits, then blanks.
  void write_line(int row, std::string_view text) {
    out_ += "\x1b[";
    append_number(out_, row + 1);
    out_ += ";1H\x1b[0m";
    int width = 0;
    out_ += fitted(text, columns_, width);
    // Erasing from the last column would take the last character with it.
    if (width < columns_) out_ += "\x1b[K";
    cursor_row_ = -1;
    foreground_ = background_ = unknown_colour;
  }

  void move_to(int row, int column) {
    if (row == cursor_row_ && column == cursor_column_) return;
    if (row == cursor_row_ && column > cursor_column_) {
      out_ += "\x1b[";
      if (column - cursor_column_ > 1) append_number(out_, column - cursor_column_);
      out_ += 'C';
    } else {
      out_ += "\x1b[";
      append_number(out_, row + 1);
      out_ += ';';
      append_number(out_, column + 1);
      out_ += 'H';
    }
    cursor_row_ = row;
    cursor_column_ = column;
  }

 private:
  // In the last column the cursor stays put until the next character.
  void advance() {
    ++cursor_column_;
    if (cursor_column_ == columns_) cursor_row_ = -1;
  }

  void set_colours(uint32_t foreground, uint32_t background) {
    bool new_foreground = foreground != foreground_;
    bool new_background = background != background_;
    if (!new_foreground && !new_background) return;
    out_ += "\x1b[";
    if (new_foreground) {
      out_ += "38;";
      append_colour(out_, depth_, foreground);
    }
    if (new_background) {
      out_ += new_foreground ? ";48;" : "48;";
      append_colour(out_, depth_, background);
    }
    out_ += 'm';
    foreground_ = foreground;
    background_ = background;
  }

  std::string& out_;
  int columns_;
  ColourDepth depth_;
  // The terminal's cursor: -1 for a row not known.
  int cursor_row_ = -1;
  int cursor_column_ = -1;
  uint32_t foreground_ = unknown_colour;
  uint32_t background_ = unknown_colour;
};

// The terminal's cursor shapes (DECSCUSR) that the VGA's come nearest to.
constexpr int blinking_block = 1;
constexpr int blinking_underline = 3;
constexpr char show_cursor[] = "\x1b[?25h";
constexpr char hidden_cursor[] = "\x1b[?25l";

// What a painter sends first: a cleared screen, and the line asking for more
// room when the terminal is too small for what it paints.
void start_screen(bool fits, std::string_view too_small, std::string& out) {
  out += "\x1b[0m\x1b[2J";
  if (fits) return;
  out += "\x1b[1;1H";
  out += too_small;
}

// Before a painter's cells: wipes a status line that goes from over them.
// Returns the row of the area under the status line, or -1.
int begin_status_line(std::string& shown, std::string_view status, const PictureArea& area, TerminalSize terminal,
                      CellWriter& writer) {
  if (area.columns == 0) return -1;
  bool spare = leaves_a_row_free(area, terminal);
  if (status.empty() && !shown.empty() && !spare) {
    writer.write_line(terminal.rows - 1, "");
    shown.clear();
  }
  return !status.empty() && !spare ? terminal.rows - 1 - area.top : -1;
}

// After them: writes the status line anew when it changed.
void end_status_line(std::string& shown, std::string_view status, const PictureArea& area, TerminalSize terminal,
                     CellWriter& writer) {
  if (area.columns == 0 || status == shown) return;
  writer.write_line(terminal.rows - 1, status);
  shown = status;
}

template <std::size_t count>
std::string_view longest_that_fits(const std::string_view (&messages)[count], int columns) {
  for (std::string_view message : messages) {
    if (message.size() <= std::size_t(columns)) return message;
  }
  return messages[count - 1].substr(0, std::max(columns, 0));
}

}  // namespace

uint8_t nearest_xterm_colour(uint32_t colour) {
  int red = colour >> 16 & 0xFF, green = colour >> 8 & 0xFF, blue = colour & 0xFF;
  auto nearest = static_cast<uint8_t>(16 + 36 * nearest_cube_step(red) + 6 * nearest_cube_step(green) +
                                      nearest_cube_step(blue));
  // The nearest grey is one of the two around the colour's mean level; on a tie the cube's colour and the darker grey.
  int below = std::clamp((red + green + blue - 3 * 8) / 30, 0, 22);
  for (int grey : {below, below + 1}) {
    auto index = static_cast<uint8_t>(232 + grey);
    if (square_distance(colour, xterm_colour_value(index)) < square_distance(colour, xterm_colour_value(nearest))) {
      nearest = index;
    }
  }
  return nearest;
}

uint32_t xterm_colour_value(uint8_t index) {
  if (index >= 232) {
    auto level = static_cast<uint32_t>(8 + 10 * (index - 232));
    return level << 16 | level << 8 | level;
  }
  int cube = index - 16;
  return uint32_t(cube_levels[cube / 36]) << 16 | uint32_t(cube_levels[cube / 6 % 6]) << 8 |
         uint32_t(cube_levels[cube % 6]);
}

bool leaves_a_row_free(const PictureArea& area, TerminalSize terminal) {
  return area.columns > 0 && area.top + area.rows < terminal.rows;
}

PictureArea fit_picture(TerminalSize terminal) {
  if (terminal.columns < smallest_terminal.columns || terminal.rows < smallest_terminal.rows) return {};
  // Half rows are square: 4 columns to 3 half rows, so 8 columns to 3 rows.
  int rows = std::min(terminal.rows, terminal.columns * 3 / 8);
  int columns = std::min(terminal.columns, (rows * 2 * 8 + 3) / 6);
  return {(terminal.columns - columns) / 2, (terminal.rows - rows) / 2, columns, rows};
}

std::string_view too_small_message(int columns) { return longest_that_fits(too_small_messages, columns); }

std::string_view text_too_small_message(int columns) { return longest_that_fits(text_too_small_messages, columns); }

ScreenPainter::ScreenPainter(TerminalSize terminal, ColourDepth depth)
    : terminal_(terminal), depth_(depth), area_(fit_picture(terminal)) {
  for (int column = 0; column < area_.columns; ++column) {
    source_columns_.push_back((2 * column + 1) * picture_width / (2 * area_.columns));
  }
  for (int half_row = 0; half_row < 2 * area_.rows; ++half_row) {
    source_rows_.push_back((2 * half_row + 1) * picture_height / (4 * area_.rows));
  }
  shown_.assign(std::size_t(area_.columns) * area_.rows, Cell{unknown_colour, unknown_colour});
}

void ScreenPainter::paint(const RgbPicture& picture, std::string_view status, std::string& out) {
  if (!cleared_) {
    start_screen(area_.columns > 0, too_small_message(terminal_.columns), out);
    cleared_ = true;
  }
  CellWriter writer(out, terminal_.columns, depth_);
  int covered_row = begin_status_line(status_shown_, status, area_, terminal_, writer);
  for (int row = 0; row < area_.rows; ++row) {
    Cell* shown_row = &shown_[std::size_t(row) * area_.columns];
    if (row == covered_row) {
      std::fill_n(shown_row, area_.columns, Cell{unknown_colour, unknown_colour});
      continue;
    }
    const uint32_t* upper_pixels = &picture[source_rows_[2 * row] * picture_width];
    const uint32_t* lower_pixels = &picture[source_rows_[2 * row + 1] * picture_width];
    for (int column = 0; column < area_.columns; ++column) {
      Cell cell{cell_colour(upper_pixels[source_columns_[column]]), cell_colour(lower_pixels[source_columns_[column]])};
      if (shown_row[column] == cell) continue;
      shown_row[column] = cell;
      writer.write(area_.top + row, area_.left + column, cell.upper, cell.lower);
    }
  }
  end_status_line(status_shown_, status, area_, terminal_, writer);
}

PictureArea fit_text(TerminalSize terminal) {
  if (terminal.columns < smallest_text_terminal.columns || terminal.rows < smallest_text_terminal.rows) return {};
  return {(terminal.columns - machine::text_columns) / 2, (terminal.rows - machine::text_rows) / 2,
          machine::text_columns, machine::text_rows};
}

TextPainter::TextPainter(TerminalSize terminal, ColourDepth depth)
    : terminal_(terminal), depth_(depth), area_(fit_text(terminal)) {
  shown_.assign(std::size_t(area_.columns) * area_.rows, Cell{U'\0', unknown_colour, unknown_colour});
}

void TextPainter::paint(const picture::Frame& frame, std::string_view status, std::string& out) {
  if (!cleared_) {
    start_screen(area_.columns > 0, text_too_small_message(terminal_.columns), out);
    // Whatever showed the cursor before, the painter starts with it hidden.
    hide_cursor(out);
    cleared_ = true;
  }
  if (area_.columns == 0) return;
  std::array<uint32_t, 16> colours = picture::attribute_screen_colours(frame);
  if (depth_ == ColourDepth::xterm_256) {
    for (uint32_t& colour : colours) colour = nearest_xterm_colour(colour);
  }
  CellWriter writer(out, terminal_.columns, depth_);
  int covered_row = begin_status_line(status_shown_, status, area_, terminal_, writer);
  bool wrote = false;
  for (std::size_t cell = 0; cell < shown_.size(); ++cell) {
    if (static_cast<int>(cell) / area_.columns == covered_row) {
      // Painted again once the status line has gone.
      shown_[cell] = Cell{U'\0', unknown_colour, unknown_colour};
      continue;
    }
    auto [ink, paper, foreground] = picture::cell_colours(frame, frame.cells[cell * 2 + 1]);
    char32_t character = ink == paper ? U' ' : machine::screen_character(frame.cells[cell * 2]);
    // A blank shows only its background.
    Cell shown{character, character == U' ' ? 0 : colours[ink], colours[paper]};
    if (shown_[cell] == shown) continue;
    shown_[cell] = shown;
    int row = static_cast<int>(cell) / area_.columns, column = static_cast<int>(cell) % area_.columns;
    writer.write_character(area_.top + row, area_.left + column, shown.character, shown.foreground, shown.background);
    wrote = true;
  }
  if (status != status_shown_) wrote = true;
  end_status_line(status_shown_, status, area_, terminal_, writer);

  if (frame.cursor_cell == picture::no_cursor) {
    if (cursor_cell_ != picture::no_cursor) hide_cursor(out);
    return;
  }
  // A cursor of half the cell or more is a block, a thinner one an underline.
  int shape = frame.cursor_last_line - frame.cursor_first_line + 1 >= picture::cell_height / 2 ? blinking_block
                                                                                              : blinking_underline;
  if (shape != cursor_shape_) {
    out += "\x1b[";
    append_number(out, shape);
    out += " q";
    cursor_shape_ = shape;
  }
  if (wrote || frame.cursor_cell != cursor_cell_) {
    writer.move_to(area_.top + frame.cursor_cell / area_.columns, area_.left + frame.cursor_cell % area_.columns);
  }
  if (cursor_cell_ == picture::no_cursor) out += show_cursor;
  cursor_cell_ = frame.cursor_cell;
}

void TextPainter::hide_cursor(std::string& out) {
  out += hidden_cursor;
  cursor_cell_ = picture::no_cursor;
}

}  // namespace display::terminal
