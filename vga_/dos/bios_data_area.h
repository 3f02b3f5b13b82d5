#pragma once

#include <cstdint>

// The BIOS data area (segment 40h) and the ROMs, as the BIOS keeps them in the
// PC's memory. Most of it the BIOS reads and writes where it lies, as a PC's
// does: the video mode, the cursor, the timer's tick count. The keyboard's
// buffer is the machine's; the area shows a copy of it, brought up to date
// before each of the program's accesses and taken back after.
namespace dos::bios_data {

inline constexpr uint32_t equipment = 0x410;
inline constexpr uint32_t memory_kilobytes = 0x413;
inline constexpr uint32_t keyboard_flags = 0x417;
inline constexpr uint32_t keyboard_flags_held = 0x418;
inline constexpr uint32_t keyboard_head = 0x41A;
inline constexpr uint32_t keyboard_tail = 0x41C;
inline constexpr uint32_t keyboard_buffer = 0x41E;
inline constexpr uint32_t keyboard_buffer_end = 0x43E;
inline constexpr uint32_t video_mode = 0x449;
inline constexpr uint32_t screen_columns = 0x44A;
inline constexpr uint32_t page_size = 0x44C;
inline constexpr uint32_t cursor_positions = 0x450;
// The shape as INT 10h AH 01h was given it: the last line, then the first.
inline constexpr uint32_t cursor_shape = 0x460;
inline constexpr uint32_t active_page = 0x462;
inline constexpr uint32_t crtc_port = 0x463;
// What a CGA's mode select and colour select registers (3D8h, 3D9h) would hold.
inline constexpr uint32_t mode_select = 0x465;
inline constexpr uint32_t colour_select = 0x466;
inline constexpr uint32_t timer_ticks = 0x46C;
inline constexpr uint32_t timer_midnight = 0x470;
inline constexpr uint32_t keyboard_buffer_start_offset = 0x480;
inline constexpr uint32_t keyboard_buffer_end_offset = 0x482;
inline constexpr uint32_t screen_rows = 0x484;
inline constexpr uint32_t character_height = 0x485;
inline constexpr uint32_t video_information = 0x487;
inline constexpr uint32_t video_switches = 0x488;
inline constexpr uint32_t vga_flags = 0x489;
inline constexpr uint32_t display_combination_index = 0x48A;
// The enhanced keyboard's flags: the right Ctrl and Alt held, and its LEDs.
inline constexpr uint32_t keyboard_type_flags = 0x496;
inline constexpr uint32_t keyboard_leds = 0x497;

// The BIOS's ticks in a day, after which the count starts again at 0.
inline constexpr uint32_t ticks_per_day = 0x1800B0;

// The video BIOS's 8 × 8 font (all 256 glyphs), 8 × 16 and 8 × 14 fonts and
// the empty list of 9-dot glyphs that stand in for their 8-dot ones (a 0), and
// the system BIOS's 8 × 8 glyphs 0-127 at F000:FA6Eh, where the PC kept them.
inline constexpr uint16_t video_rom_segment = 0xC000;
inline constexpr uint16_t font_8x8_offset = 0x0400;
inline constexpr uint16_t font_8x16_offset = 0x0C00;
inline constexpr uint16_t font_8x14_offset = 0x1C00;
inline constexpr uint16_t nine_dot_glyphs_offset = 0x2A00;
inline constexpr uint16_t system_rom_segment = 0xF000;
inline constexpr uint16_t system_font_offset = 0xFA6E;

// Fills the area and the ROMs in as the BIOS leaves them at power-on, in text
// mode, with the tick count of the time of day.
void power_on(uint32_t seconds_since_midnight);

// What a mode switch leaves there: the mode, its columns and rows, the first
// page shown, every page's cursor at the top left, the underline cursor, and
// INT 43h pointing to the mode's font.
void set_video_mode(uint8_t mode);

uint32_t ticks();
// As biostime(1) sets it.
void set_ticks(uint32_t ticks);
// The tick count at power-on, from which clock() counts.
uint32_t ticks_at_power_on();
// The timer's interrupt: one more tick, and at the day's end back to 0 with the midnight flag.
void count_tick();
// Reads and clears the midnight flag.
bool take_midnight();

struct Cursor {
  uint8_t row = 0;
  uint8_t column = 0;
};
// The cursor of the page shown, and that of any of the 8 pages.
Cursor cursor();
Cursor cursor_of_page(uint8_t page);
// Only the shown page's cursor is also the CRTC's, which text mode shows.
void set_cursor(Cursor cursor);
void set_cursor_of_page(uint8_t page, Cursor cursor);
// The shape in a CGA character's 8 lines or a VGA's 16 (AH 01h's CX), also
// given to the CRTC, in text mode moved onto its 16 lines by the VGA BIOS's
// cursor emulation; bits 5 and 6 of the first line other than 0 hide it.
void set_cursor_shape(uint16_t shape);
uint8_t columns();

// The keyboard buffer's copy, written before the program's access to low memory
// and read back after it: a program that moves the head past keys, or sets it
// to the tail, takes them from the buffer.
void show_keyboard();
void take_keyboard_changes();

uint16_t read_word(uint32_t address);
void write_word(uint32_t address, uint16_t value);

}  // namespace dos::bios_data
