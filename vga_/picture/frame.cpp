#include "picture/frame.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "machine/font.h"
#include "machine/memory.h"
#include "machine/vga.h"

namespace picture {
namespace {

constexpr int text_cells = machine::text_columns * machine::text_rows;

uint16_t register_pair(const machine::VideoAdapter& video, uint8_t high_index, uint8_t low_index) {
  return static_cast<uint16_t>(video.crtc_register(high_index) << 8 | video.crtc_register(low_index));
}

// The cells from the CRTC's start address on, which counts cells and wraps round text mode's 32 KiB.
void capture_cells(const machine::VideoAdapter& video, Frame& frame) {
  uint32_t first = register_pair(video, machine::crtc::start_address_high, machine::crtc::start_address_low) * 2u %
                   machine::text_window_size;
  if (first % 8 == 0 && first + machine::text_screen_bytes <= machine::text_window_size) {
    machine::copy_out(machine::text_window + first, frame.cells.data(), machine::text_screen_bytes);
    return;
  }
  for (int offset = 0; offset < machine::text_screen_bytes; ++offset) {
    frame.cells[offset] = machine::load_byte(machine::text_window + (first + offset) % machine::text_window_size);
  }
}

// Each attribute colour's DAC register: the colour plane enable masks the
// colour, its palette register gives the low bits and the colour select the rest.
void capture_attribute_colours(const machine::VideoAdapter& video, Frame& frame) {
  uint8_t control = video.attribute_register(machine::attribute::mode_control);
  uint8_t enabled = video.attribute_register(machine::attribute::colour_plane_enable) & 0x0F;
  uint8_t select = video.attribute_register(machine::attribute::colour_select);
  for (uint8_t colour = 0; colour < 16; ++colour) {
    uint8_t palette = video.attribute_register(colour & enabled);
    frame.attribute_colours[colour] = (control & machine::attribute::select_bits_5_4) != 0
                                          ? static_cast<uint8_t>((palette & 0x0F) | (select & 0x0F) << 4)
                                          : static_cast<uint8_t>((palette & 0x3F) | (select & 0x0C) << 4);
  }
  frame.blinking = (control & machine::attribute::blinking) != 0;
  frame.line_graphics = (control & machine::attribute::line_graphics) != 0;
}

void capture_cursor(const machine::VideoAdapter& video, Frame& frame) {
  uint8_t start = video.crtc_register(machine::crtc::cursor_start);
  int first = start & 0x1F;
  int last = std::min(video.crtc_register(machine::crtc::cursor_end) & 0x1F, cell_height - 1);
  uint16_t location = register_pair(video, machine::crtc::cursor_location_high, machine::crtc::cursor_location_low);
  uint16_t shown_from = register_pair(video, machine::crtc::start_address_high, machine::crtc::start_address_low);
  int cell = static_cast<uint16_t>(location - shown_from);
  bool shows = (start & 0x20) == 0 && first <= last && cell < text_cells;
  frame.cursor_cell = shows ? cell : no_cursor;
  frame.cursor_first_line = shows ? static_cast<uint8_t>(first) : 0;
  frame.cursor_last_line = shows ? static_cast<uint8_t>(last) : 0;
}

// The driver's arrow in mode 13h, its tip the pointer's place: the outline
// in colour 0, the inside in colour 15, what lies beneath showing round it.
constexpr const char* arrow[] = {
    "X",          "XX",         "XoX",        "XooX",       "XoooX",      "XooooX",
    "XoooooX",    "XooooooX",   "XoooooooX",  "XooooooooX", "XoooooXXXXX", "XooXooX",
    "XoX XooX",   "XX  XooX",   "X    XooX",  "     XXX",
};
constexpr uint8_t arrow_outline = 0;
constexpr uint8_t arrow_inside = 15;

void draw_arrow(const machine::Pointer& pointer, Frame& frame) {
  int left = pointer.x / 2;
  int top = pointer.y;
  for (int row = 0; row < static_cast<int>(std::size(arrow)); ++row) {
    if (top + row >= machine::screen_height) break;
    for (int column = 0; arrow[row][column] != 0 && left + column < machine::screen_width; ++column) {
      char dot = arrow[row][column];
      if (dot == ' ') continue;
      frame.pixels[(top + row) * machine::screen_width + left + column] = dot == 'X' ? arrow_outline : arrow_inside;
    }
  }
}

// The driver's pointer in text mode: the cell it is over through its masks.
void mask_pointer_cell(const machine::Pointer& pointer, Frame& frame) {
  int column = pointer.x / 8;
  int row = pointer.y / 8;
  if (column >= machine::text_columns || row >= machine::text_rows) return;
  uint8_t* cell = &frame.cells[(row * machine::text_columns + column) * 2];
  cell[0] = static_cast<uint8_t>((cell[0] & pointer.screen_mask) ^ pointer.cursor_mask);
  cell[1] = static_cast<uint8_t>((cell[1] & pointer.screen_mask >> 8) ^ pointer.cursor_mask >> 8);
}

// Text mode's dots, each the colour of its attribute colour in colours: a
// screen colour or a DAC register.
template <typename Dot>
void draw_text(const Frame& frame, const std::array<Dot, 16>& colours, Dot* picture) {
  for (int cell = 0; cell < text_cells; ++cell) {
    uint8_t character = frame.cells[cell * 2];
    auto [ink, paper, foreground] = cell_colours(frame, frame.cells[cell * 2 + 1]);
    bool cursor_here = cell == frame.cursor_cell && frame.cursor_shown;
    const uint8_t* glyph = &machine::font_8x16[character * cell_height];
    Dot* top_left = picture + (cell / machine::text_columns) * cell_height * text_picture_width +
                    (cell % machine::text_columns) * cell_width;
    for (int line = 0; line < cell_height; ++line) {
      Dot* dots = top_left + line * text_picture_width;
      // The cursor takes its lines whole, in the attribute's foreground.
      if (cursor_here && line >= frame.cursor_first_line && line <= frame.cursor_last_line) {
        std::fill_n(dots, cell_width, colours[foreground]);
        continue;
      }
      uint8_t bits = glyph[line];
      for (int dot = 0; dot < 8; ++dot) dots[dot] = colours[(bits << dot & 0x80) != 0 ? ink : paper];
      dots[8] = colours[frame.line_graphics && machine::glyph_column_9(character, bits) ? ink : paper];
    }
  }
}

}  // namespace

std::array<uint32_t, 16> attribute_screen_colours(const Frame& frame) {
  std::array<uint32_t, 16> colours;
  for (int colour = 0; colour < 16; ++colour) colours[colour] = screen_colour(frame.palette[frame.attribute_colours[colour]]);
  return colours;
}

CellColours cell_colours(const Frame& frame, uint8_t attribute) {
  int foreground = attribute & 0x0F;
  int background = attribute >> 4;
  if (!frame.blinking) return {foreground, background, foreground};
  background &= 0x07;
  bool hidden = (attribute & 0x80) != 0 && !frame.blinking_characters_shown;
  return {hidden ? background : foreground, background, foreground};
}

void to_text_registers(const Frame& frame, std::span<uint8_t, text_picture_width * text_picture_height> dots) {
  draw_text(frame, frame.attribute_colours, dots.data());
}

void capture_frame(const machine::VideoAdapter& video, Frame& frame) {
  frame.mode = video.mode();
  for (int index = 0; index < 256; ++index) frame.palette[index] = video.dac_register(static_cast<uint8_t>(index));
  machine::copy_out(machine::video_window, frame.pixels.data(), machine::visible_bytes);
  capture_cells(video, frame);
  machine::Pointer pointer = video.pointer();
  if (pointer.shown && frame.mode == machine::graphics_mode) draw_arrow(pointer, frame);
  if (pointer.shown && frame.text()) mask_pointer_cell(pointer, frame);
  // The DAC sees mode 13h's pixels through its pixel mask, the pointer's among them.
  if (uint8_t mask = video.pixel_mask(); mask != 0xFF) {
    for (uint8_t& pixel : frame.pixels) pixel &= mask;
  }
  capture_attribute_colours(video, frame);
  frame.cursor_cell = no_cursor;
  frame.cursor_first_line = frame.cursor_last_line = 0;
  if (frame.text()) capture_cursor(video, frame);
  // The blinking goes on unseen where nothing blinks, so that such frames compare equal.
  uint32_t frames = video.frames_scanned();
  frame.cursor_shown = frame.cursor_cell == no_cursor || frames / 8 % 2 == 0;
  frame.blinking_characters_shown = !frame.text() || !frame.blinking || frames / 16 % 2 == 0;
}

void to_rgb(const Frame& frame, RgbPicture& picture) {
  if (frame.text()) {
    picture.resize(text_picture_width, text_picture_height);
    draw_text(frame, attribute_screen_colours(frame), picture.data());
    return;
  }
  picture.resize(picture_width, picture_height);
  if (frame.mode != machine::graphics_mode) {
    std::fill_n(picture.data(), picture.size(), 0);
    return;
  }
  uint32_t colours[256];
  for (int index = 0; index < 256; ++index) colours[index] = screen_colour(frame.palette[index]);
#if defined(__SSE2__)
  // Four pixels gathered into one store: stores, not loads, set the pace here.
  for (int offset = 0; offset < machine::visible_bytes; offset += 4) {
    uint32_t indices;
    std::memcpy(&indices, &frame.pixels[offset], sizeof indices);
    auto colour = [&](int place) { return _mm_cvtsi32_si128(static_cast<int>(colours[indices >> (8 * place) & 0xFF])); };
    __m128i low = _mm_unpacklo_epi32(colour(0), colour(1));
    __m128i high = _mm_unpacklo_epi32(colour(2), colour(3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&picture[offset]), _mm_unpacklo_epi64(low, high));
  }
#else
  for (int offset = 0; offset < machine::visible_bytes; ++offset) picture[offset] = colours[frame.pixels[offset]];
#endif
}

}  // namespace picture
