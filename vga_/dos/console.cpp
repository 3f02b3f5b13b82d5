#include <optional>

#include "dos/host.h"
#include "dos/keyboard_input.h"
#include "dos/line_input.h"
#include "dos/mouse_driver.h"
#include "dos/services.h"
#include "dos/timer_interrupts.h"
#include "machine/machine.h"
#include "machine/processor.h"

namespace dos {
namespace {

constexpr uint8_t ctrl_c = 3;

// The scan code of an extended key whose 0 getch has returned; it counts as waiting.
std::optional<uint8_t> pending_scan;

// DOS reads the enhanced keyboard and gives the grey keys' character E0h as 0,
// as for every extended key; E0h with scan code 0 is the character keyed in with Alt.
bool is_extended(const machine::Keystroke& keystroke) {
  return keystroke.character == 0 || (keystroke.character == 0xE0 && keystroke.scan != 0);
}

int poll() {
  machine::Keyboard& keyboard = machine::pc().keyboard;
  for (;;) {
    if (keyboard.take_break()) break_at_console();
    if (pending_scan) return 1;
    if (std::optional<machine::Keystroke> head = keyboard.peek()) {
      if (head->character == ctrl_c) {
        keyboard.take();
        break_at_console();
      }
      return 1;
    }
    if (!host().keys_wanted || !host().keys_wanted(false)) return 0;
  }
}

// With breaks, a Ctrl-Break pressed before or while it waits ends the run, as
// in DOS's console reads that look for one.
machine::Keystroke wait_for(bool breaks) {
  machine::Keyboard& keyboard = machine::pc().keyboard;
  for (;;) {
    if (breaks && keyboard.take_break()) break_at_console();
    if (std::optional<machine::Keystroke> keystroke = keyboard.take()) return *keystroke;
    if (!host().keys_wanted || !host().keys_wanted(true)) break;
    // What the script did with the mouse reaches the program's event handler before the key.
    run_mouse_events();
  }
  // A person types; the mouse's events wake the wait for the program's handler meanwhile.
  for (;;) {
    if (breaks && keyboard.take_break()) break_at_console();
    std::optional<machine::Keystroke> keystroke = keyboard.wait_and_take(breaks);
    // A key typed during a pause is read once the pause is over.
    machine::take_up_requests();
    if (keystroke) return *keystroke;
    run_mouse_events();
  }
}

int read_key(bool breaks) {
  service_called();
  machine::spend_cycles(machine::cost::getch);
  int code;
  if (pending_scan) {
    code = *pending_scan;
    pending_scan.reset();
  } else {
    machine::Keystroke keystroke = wait_for(breaks);
    code = is_extended(keystroke) ? 0 : keystroke.character;
    if (is_extended(keystroke)) pending_scan = keystroke.scan;
  }
  trace("getch %d", code);
  return code;
}

}  // namespace

machine::Keystroke wait_for_keystroke() { return wait_for(false); }

std::optional<machine::Keystroke> waiting_keystroke() {
  machine::Keyboard& keyboard = machine::pc().keyboard;
  std::optional<machine::Keystroke> head = keyboard.peek();
  if (!head && host().keys_wanted && host().keys_wanted(false)) head = keyboard.peek();
  return head;
}

int kbhit() {
  service_called();
  machine::spend_cycles(machine::cost::kbhit);
  int waiting = poll();
  trace("kbhit %d", waiting);
  return waiting;
}

int getch() { return read_key(false); }

int getch_checking_break() { return read_key(true); }

}  // namespace dos
