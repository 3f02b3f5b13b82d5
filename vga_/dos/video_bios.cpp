// The video BIOS (INT 10h): modes 13h and 3, the cursor's shape and place,
// scrolling, characters and strings, the teletype, dots, the DAC's registers
// one at a time and in blocks, blinking, the fonts and the display combination.

#include "dos/bios_data_area.h"
#include "dos/character_screen.h"
#include "dos/far_memory.h"
#include "dos/host.h"
#include "dos/interrupts.h"
#include "dos/teletype.h"
#include "machine/machine.h"
#include "machine/memory.h"
#include "machine/processor.h"

namespace dos {
namespace {

machine::VideoAdapter& video() { return machine::pc().video; }

void set_mode(Registers& registers) {
  uint8_t mode = registers.al() & 0x7F;
  if (mode != machine::graphics_mode && mode != machine::text_mode) {
    unsupported(0x10, registers);
    return;
  }
  trace("mode %x", mode);
  machine::spend_cycles(machine::cost::mode_switch);
  video().set_mode(registers.al());
  machine::pc().vga_ports.load_mode_registers(mode);
  bios_data::set_video_mode(mode);
}

// CX the shape: CH the first line, CL the last.
void set_cursor_shape(Registers& registers) {
  machine::spend_cycles(machine::cost::video_register_call);
  bios_data::set_cursor_shape(registers.cx);
}

// BH the page, DH the row, DL the column.
void set_cursor(Registers& registers) {
  machine::spend_cycles(machine::cost::video_register_call);
  bios_data::set_cursor_of_page(registers.bh(), {registers.dh(), registers.dl()});
}

// BH the page: its place in DX, the shape in CX.
void get_cursor(Registers& registers) {
  machine::spend_cycles(machine::cost::video_register_call);
  bios_data::Cursor cursor = bios_data::cursor_of_page(registers.bh());
  registers.dx = Registers::word(cursor.row, cursor.column);
  registers.cx = bios_data::read_word(bios_data::cursor_shape);
}

// AL the rows to move (0 blanks the rectangle), BH the blank rows' attribute
// (in mode 13h their colour), CH and CL the top left, DH and DL the bottom right.
screen::Rectangle scrolled_rectangle(const Registers& registers) {
  return {registers.ch(), registers.cl(), registers.dh(), registers.dl()};
}

void scroll_up(Registers& registers) { screen::scroll_up(scrolled_rectangle(registers), registers.al(), registers.bh()); }

void scroll_down(Registers& registers) {
  screen::scroll_down(scrolled_rectangle(registers), registers.al(), registers.bh());
}

// BH the page: the character at its cursor in AL, its attribute in AH.
void read_character(Registers& registers) {
  machine::spend_cycles(machine::cost::bios_call);
  bios_data::Cursor cursor = bios_data::cursor_of_page(registers.bh());
  screen::Cell cell = screen::get(cursor.row, cursor.column);
  registers.ax = Registers::word(cell.attribute, cell.character);
}

// AL the character, BL its attribute (in mode 13h its colour), CX how many.
void write_characters(Registers& registers) {
  draw_characters(registers.al(), registers.bl(), registers.cx, true);
}

void write_characters_only(Registers& registers) {
  draw_characters(registers.al(), registers.bl(), registers.cx, false);
}

// ES:BP the string of CX characters, written at row DH, column DL as the
// teletype writes: in BL's attribute, or with AL bit 1 each character followed
// by its own. The cursor stays after the string with AL bit 0, else where it was.
void write_string(Registers& registers) {
  machine::spend_cycles(machine::cost::bios_call);
  bool attributes_given = (registers.al() & 2) != 0;
  bios_data::Cursor before = bios_data::cursor();
  bios_data::set_cursor({registers.dh(), registers.dl()});
  uint16_t offset = registers.bp;
  for (uint16_t index = 0; index < registers.cx; ++index) {
    uint8_t character = *far_bytes(registers.es, offset++);
    uint8_t attribute = registers.bl();
    if (attributes_given) attribute = *far_bytes(registers.es, offset++);
    teletype_with_attribute(character, attribute);
  }
  if ((registers.al() & 1) == 0) bios_data::set_cursor(before);
}

void write_dot(Registers& registers) {
  machine::spend_cycles(machine::cost::bios_dot);
  if (!screen::graphics() || registers.cx >= machine::screen_width || registers.dx >= machine::screen_height) return;
  machine::store_byte(machine::video_window + uint32_t{registers.dx} * machine::screen_width + registers.cx,
                      registers.al());
}

void read_dot(Registers& registers) {
  machine::spend_cycles(machine::cost::bios_dot);
  uint8_t colour = 0;
  if (screen::graphics() && registers.cx < machine::screen_width && registers.dx < machine::screen_height) {
    colour = machine::load_byte(machine::video_window + uint32_t{registers.dx} * machine::screen_width + registers.cx);
  }
  registers.set_al(colour);
}

void teletype_output(Registers& registers) {
  char character = static_cast<char>(registers.al());
  teletype(registers.al(), registers.bl());
  if (host().write_text) host().write_text(std::string_view(&character, 1));
}

void get_mode(Registers& registers) {
  machine::spend_cycles(machine::cost::bios_call);
  registers.ax = Registers::word(bios_data::columns(), video().mode());
  registers.bx = static_cast<uint16_t>(registers.bx & 0x00FF);
}

// AX 1007h: palette register BL in BH.
void read_palette_register(Registers& registers) {
  machine::spend_cycles(machine::cost::video_register_call);
  registers.bx = Registers::word(video().attribute_register(registers.bl()), registers.bl());
}

// AX 1008h: the border's colour (the overscan register) in BH.
void read_overscan_register(Registers& registers) {
  machine::spend_cycles(machine::cost::video_register_call);
  registers.bx = Registers::word(video().attribute_register(machine::attribute::overscan), registers.bl());
}

void set_dac_register(Registers& registers) {
  machine::spend_cycles(machine::cost::set_dac_register);
  video().set_dac_register(registers.bl(), registers.dh(), registers.ch(), registers.cl());
}

// BL 0 gives the bright backgrounds, 1 blinking; anything else changes nothing.
void set_blinking(Registers& registers) {
  machine::spend_cycles(machine::cost::video_register_call);
  uint8_t control = video().attribute_register(machine::attribute::mode_control);
  if (registers.bl() == 0) control &= ~machine::attribute::blinking;
  if (registers.bl() == 1) control |= machine::attribute::blinking;
  video().set_attribute_register(machine::attribute::mode_control, control);
}

void set_dac_block(Registers& registers) {
  const uint8_t* levels = far_bytes(registers.es, registers.dx);
  for (uint16_t index = 0; index < registers.cx; ++index) {
    machine::spend_cycles(machine::cost::set_dac_register);
    video().set_dac_register(static_cast<uint8_t>(registers.bx + index), levels[0], levels[1], levels[2]);
    levels += 3;
  }
  machine::pc().vga_ports.leave_dac_after_set(static_cast<uint8_t>(registers.bx + registers.cx));
}

void read_dac_register(Registers& registers) {
  machine::spend_cycles(machine::cost::set_dac_register);
  machine::Rgb entry = video().dac_register(registers.bl());
  registers.dx = Registers::word(entry.red, registers.dl());
  registers.cx = Registers::word(entry.green, entry.blue);
}

void read_dac_block(Registers& registers) {
  uint8_t* levels = far_bytes(registers.es, registers.dx);
  for (uint16_t index = 0; index < registers.cx; ++index) {
    machine::spend_cycles(machine::cost::set_dac_register);
    machine::Rgb entry = video().dac_register(static_cast<uint8_t>(registers.bx + index));
    levels[0] = entry.red;
    levels[1] = entry.green;
    levels[2] = entry.blue;
    levels += 3;
  }
  machine::pc().vga_ports.leave_dac_after_read(static_cast<uint8_t>(registers.bx + registers.cx));
}

// BH 0 and 1: the table an interrupt vector points to (INT 1Fh, INT 43h).
uint32_t vector_pointer(uint8_t number) {
  return bios_data::read_word(number * 4u) | uint32_t{bios_data::read_word(number * 4u + 2)} << 16;
}

// AX 1130h: where the font BH names lies (ES:BP), and of the font shown, its
// bytes a character (CX) and the rows less one (DL). BH 0 and 1 give what the
// vectors of INT 1Fh and 43h point to; 2 the 8 × 14 font, 3 the 8 × 8 one, 4
// its characters from 80h on, 6 the 8 × 16 font; 5 and 7 the 9-dot glyphs
// that stand in for the 8 × 14 and 8 × 16 fonts' own, none here (the list's
// end, a 0), as a VGA shows the ninth dot for all characters alike.
void get_font(Registers& registers) {
  machine::spend_cycles(machine::cost::bios_call);
  uint32_t pointer = uint32_t{bios_data::video_rom_segment} << 16;
  switch (registers.bh()) {
    case 0: pointer = vector_pointer(0x1F); break;
    case 1: pointer = vector_pointer(0x43); break;
    case 2: pointer |= bios_data::font_8x14_offset; break;
    case 3: pointer |= bios_data::font_8x8_offset; break;
    case 4: pointer |= bios_data::font_8x8_offset + 128 * 8; break;
    case 6: pointer |= bios_data::font_8x16_offset; break;
    default: pointer |= bios_data::nine_dot_glyphs_offset; break;
  }
  registers.es = static_cast<uint16_t>(pointer >> 16);
  registers.bp = static_cast<uint16_t>(pointer);
  registers.cx = machine::memory[bios_data::character_height];
  registers.dx = Registers::word(registers.dh(), machine::memory[bios_data::screen_rows]);
}

// AX 1A00h: a VGA with a colour monitor, and nothing beside it.
void get_display_combination(Registers& registers) {
  machine::spend_cycles(machine::cost::bios_call);
  registers.set_al(0x1A);
  registers.bx = 0x0008;
}

constexpr InterruptFunction functions[] = {
    {0x0000, by_ah, set_mode},          {0x0100, by_ah, set_cursor_shape}, {0x0200, by_ah, set_cursor},
    {0x0300, by_ah, get_cursor},        {0x0600, by_ah, scroll_up},        {0x0700, by_ah, scroll_down},
    {0x0800, by_ah, read_character},    {0x0900, by_ah, write_characters}, {0x0A00, by_ah, write_characters_only},
    {0x0C00, by_ah, write_dot},         {0x0D00, by_ah, read_dot},         {0x0E00, by_ah, teletype_output},
    {0x0F00, by_ah, get_mode},          {0x1003, by_ax, set_blinking},     {0x1007, by_ax, read_palette_register},
    {0x1008, by_ax, read_overscan_register}, {0x1010, by_ax, set_dac_register},
    {0x1012, by_ax, set_dac_block},     {0x1015, by_ax, read_dac_register}, {0x1017, by_ax, read_dac_block},
    {0x1130, by_ax, get_font},          {0x1300, by_ah, write_string},     {0x1A00, by_ax, get_display_combination},
};

}  // namespace

const std::span<const InterruptFunction> video_bios_functions = functions;

}  // namespace dos
