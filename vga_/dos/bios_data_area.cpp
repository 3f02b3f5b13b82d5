#include "dos/bios_data_area.h"

#include <cstring>
#include <vector>

#include "machine/font.h"
#include "machine/machine.h"
#include "machine/memory.h"

namespace dos::bios_data {
namespace {

// What show_keyboard last wrote: the head and tail it set.
uint16_t shown_head = 0;
uint16_t shown_tail = 0;
uint32_t power_on_ticks = 0;

uint32_t read_long(uint32_t address) { return uint32_t{read_word(address)} | uint32_t{read_word(address + 2)} << 16; }

void write_long(uint32_t address, uint32_t value) {
  write_word(address, static_cast<uint16_t>(value));
  write_word(address + 2, static_cast<uint16_t>(value >> 16));
}

void copy_to_rom(uint16_t segment, uint16_t offset, const uint8_t* bytes, size_t size) {
  std::memcpy(&machine::memory[machine::physical_address(segment, offset)], bytes, size);
}

// Vectors that point to tables rather than code: INT 1Fh to the 8 × 8 font's
// characters 80h-FFh, INT 43h to the font of the mode's characters.
constexpr uint8_t upper_font_vector = 0x1F;
constexpr uint8_t mode_font_vector = 0x43;

void set_vector_to_rom(uint8_t number, uint16_t offset) {
  write_word(number * 4u, offset);
  write_word(number * 4u + 2, video_rom_segment);
}

// What power-on finds: a floppy drive, a maths coprocessor, a PS/2 mouse, 80 × 25 colour text.
constexpr uint16_t equipment_found = 0x0027;
constexpr uint16_t conventional_memory_kilobytes = 640;
// A VGA's: 256 KiB, cursor emulation on, colour (0487h); switches 1001b, an
// enhanced colour display (0488h); VGA active, 400-line text (0489h); the DCC
// table's entry for a VGA with a colour display alone (048Ah).
constexpr uint8_t vga_memory_information = 0x60;
constexpr uint8_t cursor_emulation_off = 0x01;
constexpr uint8_t vga_switch_settings = 0x09;
constexpr uint8_t vga_active_in_400_lines = 0x11;
constexpr uint8_t vga_colour_combination = 0x0B;
// A 101-key keyboard.
constexpr uint8_t enhanced_keyboard = 0x10;

// The shape a mode switch gives: the underline, in a CGA character's 8 lines.
constexpr uint16_t underline_cursor = 0x0607;
// Cells from one display page's start to the next's.
constexpr uint16_t page_cells = 0x800;

// Programs give cursor lines for a CGA character's 8 lines; in text mode the
// VGA BIOS moves them onto the character's own (its cursor emulation), as the
// VGA BIOSes of the time do it. A shape that ends on the last line or starts
// on the last but one, or ends above line 4, is taken as it is. Else one
// that ends within 2 lines of its start is an underline, moved to the same
// height above the last line but one; one that starts above line 3 runs on
// to the last line, and any other is the lower half. A shape whose last line
// is above its first (a CGA's split cursor) runs from that last line to the
// bottom. The usual underline 0607h becomes lines 13 and 14.
struct CursorLines {
  uint8_t first;
  uint8_t last;
};

CursorLines emulated_cursor(CursorLines given, uint8_t height) {
  auto bottom = static_cast<uint8_t>(height - 1);
  if (given.last < given.first) return given.last == 0 ? given : CursorLines{given.last, bottom};
  bool fits = (given.first | given.last) < height;
  if (fits && (given.last == bottom || given.first == bottom - 1)) return given;
  if (given.last <= 3) return given;
  if (given.first + 2 >= given.last) {
    uint8_t last = height >= 14 ? static_cast<uint8_t>(bottom - 1) : bottom;
    return {static_cast<uint8_t>(given.first - given.last + last), last};
  }
  if (given.first <= 2) return {given.first, bottom};
  return {static_cast<uint8_t>(height / 2), bottom};
}

}  // namespace

uint16_t read_word(uint32_t address) {
  return static_cast<uint16_t>(machine::memory[address] | machine::memory[address + 1] << 8);
}

void write_word(uint32_t address, uint16_t value) {
  machine::memory[address] = static_cast<uint8_t>(value);
  machine::memory[address + 1] = static_cast<uint8_t>(value >> 8);
}

void power_on(uint32_t seconds_since_midnight) {
  write_word(keyboard_head, keyboard_buffer - 0x400);
  write_word(keyboard_tail, keyboard_buffer - 0x400);
  write_word(keyboard_buffer_start_offset, keyboard_buffer - 0x400);
  write_word(keyboard_buffer_end_offset, keyboard_buffer_end - 0x400);
  write_word(crtc_port, 0x3D4);
  write_word(equipment, equipment_found);
  write_word(memory_kilobytes, conventional_memory_kilobytes);
  machine::memory[video_information] = vga_memory_information;
  machine::memory[video_switches] = vga_switch_settings;
  machine::memory[vga_flags] = vga_active_in_400_lines;
  machine::memory[display_combination_index] = vga_colour_combination;
  machine::memory[keyboard_type_flags] = enhanced_keyboard;
  power_on_ticks = static_cast<uint32_t>(uint64_t{seconds_since_midnight} * machine::timer_input_hz / 65536);
  write_long(timer_ticks, power_on_ticks);
  set_video_mode(machine::text_mode);
  // An option ROM's signature.
  const uint8_t signature[] = {0x55, 0xAA};
  copy_to_rom(video_rom_segment, 0, signature, sizeof signature);
  copy_to_rom(video_rom_segment, font_8x8_offset, machine::font_8x8.data(), machine::font_8x8.size());
  copy_to_rom(video_rom_segment, font_8x16_offset, machine::font_8x16.data(), machine::font_8x16.size());
  copy_to_rom(video_rom_segment, font_8x14_offset, machine::font_8x14.data(), machine::font_8x14.size());
  machine::memory[machine::physical_address(video_rom_segment, nine_dot_glyphs_offset)] = 0;
  set_vector_to_rom(upper_font_vector, font_8x8_offset + 128 * 8);
  copy_to_rom(system_rom_segment, system_font_offset, machine::font_8x8.data(), 128 * 8);
  const char date[] = "01/01/92";
  copy_to_rom(system_rom_segment, 0xFFF5, reinterpret_cast<const uint8_t*>(date), 8);
  // The model byte of an AT.
  machine::memory[machine::physical_address(system_rom_segment, 0xFFFE)] = 0xFC;
}

void set_video_mode(uint8_t mode) {
  bool graphics = mode == machine::graphics_mode;
  machine::memory[video_mode] = mode;
  write_word(screen_columns, graphics ? 40 : 80);
  // As the VGA BIOS's table of the modes has it: 2000h for mode 13h's 64000 bytes.
  write_word(page_size, graphics ? 0x2000 : 0x1000);
  machine::memory[active_page] = 0;
  for (uint8_t page = 0; page < 8; ++page) set_cursor_of_page(page, {});
  machine::memory[screen_rows] = 24;
  write_word(character_height, graphics ? 8 : 16);
  // Mode 13h has no cursor: its shape 0, and the CRTC's lines as the mode left them.
  if (graphics) {
    write_word(cursor_shape, 0);
  } else {
    set_cursor_shape(underline_cursor);
    // What a CGA's registers would hold in mode 3; a VGA BIOS sets them for the CGA's modes alone.
    machine::memory[mode_select] = 0x29;
    machine::memory[colour_select] = 0x30;
  }
  set_vector_to_rom(mode_font_vector, graphics ? font_8x8_offset : font_8x16_offset);
}

uint32_t ticks() { return read_long(timer_ticks); }

void set_ticks(uint32_t ticks) { write_long(timer_ticks, ticks); }

uint32_t ticks_at_power_on() { return power_on_ticks; }

void count_tick() {
  uint32_t count = ticks() + 1;
  if (count >= ticks_per_day) {
    count = 0;
    machine::memory[timer_midnight] = 1;
  }
  write_long(timer_ticks, count);
}

bool take_midnight() {
  bool passed = machine::memory[timer_midnight] != 0;
  machine::memory[timer_midnight] = 0;
  return passed;
}

Cursor cursor() { return cursor_of_page(machine::memory[active_page]); }

Cursor cursor_of_page(uint8_t page) {
  uint32_t position = cursor_positions + 2 * (page & 7u);
  return {machine::memory[position + 1], machine::memory[position]};
}

void set_cursor(Cursor cursor) { set_cursor_of_page(machine::memory[active_page], cursor); }

void set_cursor_of_page(uint8_t page, Cursor cursor) {
  page &= 7;
  uint32_t position = cursor_positions + 2 * page;
  machine::memory[position] = cursor.column;
  machine::memory[position + 1] = cursor.row;
  if (page != machine::memory[active_page]) return;
  auto location = static_cast<uint16_t>(page * page_cells + cursor.row * machine::text_columns + cursor.column);
  machine::VideoAdapter& video = machine::pc().video;
  video.set_crtc_register(machine::crtc::cursor_location_high, static_cast<uint8_t>(location >> 8));
  video.set_crtc_register(machine::crtc::cursor_location_low, static_cast<uint8_t>(location));
}

void set_cursor_shape(uint16_t shape) {
  write_word(cursor_shape, shape);
  uint8_t start = shape >> 8;
  CursorLines lines{start, static_cast<uint8_t>(shape)};
  bool emulating = (machine::memory[video_information] & cursor_emulation_off) == 0 &&
                   machine::memory[video_mode] == machine::text_mode;
  if ((start & 0x60) == 0x20) {
    // The cursor off: a first line below any character's.
    lines = {0x1E, 0x00};
  } else if ((start & 0x60) != 0) {
    // The other blink bits, which a CGA showed, a VGA takes as off too.
    lines.first = static_cast<uint8_t>(0x20 | (start & 0x1F));
  } else if (emulating && ((start | lines.last) & 0xE0) == 0) {
    lines = emulated_cursor(lines, machine::memory[character_height]);
  }
  machine::VideoAdapter& video = machine::pc().video;
  video.set_crtc_register(machine::crtc::cursor_start, lines.first);
  video.set_crtc_register(machine::crtc::cursor_end, lines.last);
}

uint8_t columns() { return machine::memory[screen_columns]; }

void show_keyboard() {
  std::vector<machine::Keystroke> waiting = machine::pc().keyboard.waiting();
  uint32_t slot = keyboard_buffer;
  for (const machine::Keystroke& keystroke : waiting) {
    write_word(slot, static_cast<uint16_t>(keystroke.scan << 8 | keystroke.character));
    slot += 2;
  }
  shown_head = keyboard_buffer - 0x400;
  shown_tail = static_cast<uint16_t>(slot - 0x400);
  write_word(keyboard_head, shown_head);
  write_word(keyboard_tail, shown_tail);
}

void take_keyboard_changes() {
  uint16_t head = read_word(keyboard_head);
  uint16_t tail = read_word(keyboard_tail);
  if (head == shown_head && tail == shown_tail) return;
  // Keys the program took by moving the head on, or all of them when it set head and tail equal.
  uint32_t slots = (keyboard_buffer_end - keyboard_buffer) / 2;
  uint32_t shown = (shown_tail - shown_head) / 2u;
  uint32_t left = head == tail ? 0 : ((tail - head) / 2u + slots) % slots;
  machine::Keyboard& keyboard = machine::pc().keyboard;
  for (uint32_t taken = left < shown ? shown - left : 0; taken > 0; --taken) keyboard.take();
  show_keyboard();
}

}  // namespace dos::bios_data
