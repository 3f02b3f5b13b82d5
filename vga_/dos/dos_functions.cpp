// DOS's functions (INT 21h): console input and output, a line typed with its
// editing, the date and time, and the program's end.

#include <ctime>
#include <string>

#include "dos/clocks.h"
#include "dos/far_memory.h"
#include "dos/interrupts.h"
#include "dos/line_input.h"
#include "dos/services.h"
#include "dos/teletype.h"
#include "machine/processor.h"

namespace dos {
namespace {

void terminate(Registers&) { exit(0); }

void terminate_with_status(Registers& registers) { exit(registers.al()); }

void write_character(Registers& registers) {
  char character = static_cast<char>(registers.dl());
  write_console(std::string_view(&character, 1), false);
}

// DS:DX up to the first '$', within the segment.
void write_string(Registers& registers) {
  std::string text;
  for (uint32_t read = 0; read < 0x10000; ++read) {
    char character = static_cast<char>(*far_bytes(registers.ds, static_cast<uint16_t>(registers.dx + read)));
    if (character == '$') break;
    text += character;
  }
  write_console(text, false);
}

// A key as DOS's console reads it: Ctrl-C and Ctrl-Break are a break.
uint8_t read_key_checking_break() {
  auto key = static_cast<uint8_t>(getch_checking_break());
  if (key == 3) break_at_console();
  return key;
}

// An extended key's 0, and then its scan code, is not echoed.
void read_character_with_echo(Registers& registers) {
  registers.set_al(read_key_checking_break());
  char character = static_cast<char>(registers.al());
  if (character != 0) write_console(std::string_view(&character, 1), false);
}

// AH 07h reads the key as it is; 08h looks for a break.
void read_character(Registers& registers) { registers.set_al(static_cast<uint8_t>(getch())); }

void read_character_checking_break(Registers& registers) { registers.set_al(read_key_checking_break()); }

// DS:DX the buffer: its first byte the room, Enter's CR included; DOS puts
// the count typed in the second and the characters after it, ended by the CR.
void read_line(Registers& registers) {
  uint8_t room = *far_bytes(registers.ds, registers.dx);
  if (room == 0) return;
  std::string line = edit_line(room - 1u, false).value_or("");
  *far_bytes(registers.ds, static_cast<uint16_t>(registers.dx + 1)) = static_cast<uint8_t>(line.size());
  line += '\r';
  for (size_t index = 0; index < line.size(); ++index) {
    *far_bytes(registers.ds, static_cast<uint16_t>(registers.dx + 2 + index)) = static_cast<uint8_t>(line[index]);
  }
}

void check_input(Registers& registers) { registers.set_al(kbhit() ? 0xFF : 0); }

std::tm local_time(const CalendarTime& now) {
  std::time_t seconds = static_cast<std::time_t>(now.seconds);
  std::tm local{};
  localtime_r(&seconds, &local);
  return local;
}

// CX the year, DH the month, DL the day, AL the day of the week (0 Sunday).
void get_date(Registers& registers) {
  machine::spend_cycles(machine::cost::bios_call);
  std::tm local = local_time(calendar_time());
  registers.cx = static_cast<uint16_t>(local.tm_year + 1900);
  registers.dx = Registers::word(static_cast<uint8_t>(local.tm_mon + 1), static_cast<uint8_t>(local.tm_mday));
  registers.set_al(static_cast<uint8_t>(local.tm_wday));
}

// CH hours, CL minutes, DH seconds, DL hundredths.
void get_time(Registers& registers) {
  machine::spend_cycles(machine::cost::bios_call);
  CalendarTime now = calendar_time();
  std::tm local = local_time(now);
  registers.cx = Registers::word(static_cast<uint8_t>(local.tm_hour), static_cast<uint8_t>(local.tm_min));
  registers.dx = Registers::word(static_cast<uint8_t>(local.tm_sec), static_cast<uint8_t>(now.nanoseconds / 10'000'000));
}

// DOS 5.0, Microsoft's own (OEM FFh in BH), with no serial number (BL:CX).
void get_version(Registers& registers) {
  machine::spend_cycles(machine::cost::bios_call);
  registers.ax = 0x0005;
  registers.bx = 0xFF00;
  registers.cx = 0;
}

constexpr InterruptFunction functions[] = {
    {0x0000, by_ah, terminate},      {0x0100, by_ah, read_character_with_echo}, {0x0200, by_ah, write_character},
    {0x0700, by_ah, read_character}, {0x0800, by_ah, read_character_checking_break},
    {0x0900, by_ah, write_string},   {0x0A00, by_ah, read_line},
    {0x0B00, by_ah, check_input},    {0x2A00, by_ah, get_date},                 {0x2C00, by_ah, get_time},
    {0x3000, by_ah, get_version},    {0x4C00, by_ah, terminate_with_status},
};

}  // namespace

const std::span<const InterruptFunction> dos_functions = functions;

}  // namespace dos
