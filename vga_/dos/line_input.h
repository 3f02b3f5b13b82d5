#pragma once

#include <cstddef>
#include <optional>
#include <string>

// DOS's editing of a line typed at the console, behind INT 21h AH 0Ah and the
// reads of standard input: each character is echoed as it is typed;
// Backspace rubs out the last, Esc the whole line (DOS echoes a backslash and
// starts again on the next row, below where the line started), Ctrl-C and Ctrl-Break break; extended keys are left out; a
// character past the room there is rings the bell instead. Enter ends the
// line, echoed as CR alone.
namespace dos {

// The line typed, without the Enter, of at most room characters. With
// end_on_ctrl_z, a Ctrl-Z at the start of the line ends it at once, echoed
// as nothing, and gives none: the end of input, for the C library.
std::optional<std::string> edit_line(size_t room, bool end_on_ctrl_z);

// Ctrl-C as DOS's console reads take it: a break, traced, and the run ends.
[[noreturn]] void break_at_console();

}  // namespace dos
