// The keyboard BIOS (INT 16h): keystrokes as the scan code (AH) and character
// (AL), the enhanced keyboard's functions and the original ones, which give
// the grey keys' character E0h as 0 and pass over the keys an 84-key keyboard
// lacks; the shift keys' state.

#include <optional>

#include "dos/bios_data_area.h"
#include "dos/host.h"
#include "dos/interrupts.h"
#include "dos/keyboard_input.h"
#include "machine/machine.h"
#include "machine/memory.h"
#include "machine/processor.h"

namespace dos {
namespace {

bool enhanced(const Registers& registers) { return (registers.ah() & 0x10) != 0; }

// The highest scan code of an 84-key keyboard's keystrokes: those past it (F11,
// F12, Alt or Ctrl with the grey keys, Ctrl+Tab…) the original functions
// discard, as IBM's BIOS does, and the enhanced ones still give.
constexpr uint8_t last_original_scan = 0x84;
// The scan code the keypad's Enter and / have for the enhanced functions.
constexpr uint8_t grey_keypad_scan = 0xE0;

// The keystroke as the function gives it: for the original functions the
// keypad's Enter and / as the main keys', the grey keys' character E0h as 0,
// and nothing for one to discard.
std::optional<uint16_t> key_code(const machine::Keystroke& keystroke, bool enhanced_function) {
  uint8_t character = keystroke.character;
  uint8_t scan = keystroke.scan;
  if (enhanced_function) return Registers::word(scan, character);
  if (scan == grey_keypad_scan) scan = character == '/' ? uint8_t{0x35} : uint8_t{0x1C};
  if (scan > last_original_scan) return std::nullopt;
  if (character == 0xE0 && scan != 0) character = 0;
  return Registers::word(scan, character);
}

void read_key(Registers& registers) {
  machine::spend_cycles(machine::cost::getch);
  unsigned function = enhanced(registers) ? 0x10 : 0x00;
  std::optional<uint16_t> code;
  while (!code) code = key_code(wait_for_keystroke(), enhanced(registers));
  registers.ax = *code;
  trace("bioskey %x %04x", function, registers.ax);
}

// Zero flag set when no key waits; else the key in AX, left in the buffer.
void check_key(Registers& registers) {
  machine::spend_cycles(machine::cost::kbhit);
  unsigned function = enhanced(registers) ? 0x11 : 0x01;
  std::optional<uint16_t> code;
  while (std::optional<machine::Keystroke> waiting = waiting_keystroke()) {
    code = key_code(*waiting, enhanced(registers));
    if (code) break;
    machine::pc().keyboard.take();
  }
  registers.zero = !code;
  if (code) registers.ax = *code;
  trace("bioskey %x %04x", function, code.value_or(0));
}

// AL the shift keys' state (0040:0017h).
void shift_state(Registers& registers) {
  machine::spend_cycles(machine::cost::bios_call);
  registers.set_al(machine::memory[bios_data::keyboard_flags]);
}

// AH 12h: AL as AH 02h gives it, and AH the left Ctrl and Alt held, the right
// ones (from 0040:0096h), Scroll, Num and Caps Lock held, and SysRq.
void extended_shift_state(Registers& registers) {
  machine::spend_cycles(machine::cost::bios_call);
  uint8_t held = machine::memory[bios_data::keyboard_flags_held];
  uint8_t right_keys = machine::memory[bios_data::keyboard_type_flags] & 0x0C;
  auto system_request = static_cast<uint8_t>((held & 0x04) << 5);
  registers.ax = Registers::word(static_cast<uint8_t>((held & 0x73) | right_keys | system_request),
                                 machine::memory[bios_data::keyboard_flags]);
}

constexpr InterruptFunction functions[] = {
    {0x0000, by_ah, read_key},  {0x0100, by_ah, check_key}, {0x0200, by_ah, shift_state},
    {0x1000, by_ah, read_key},  {0x1100, by_ah, check_key}, {0x1200, by_ah, extended_shift_state},
};

}  // namespace

const std::span<const InterruptFunction> keyboard_bios_functions = functions;

}  // namespace dos
