#include <cstdio>
#include <optional>

#include "dos/services.h"
#include "machine/machine.h"
#include "machine/processor.h"
#include "platform/process.h"
#include "platform/session.h"
#include "platform/trace.h"

namespace dos {
namespace {

constexpr uint8_t ctrl_c = 3;

// The scan code of an extended key whose 0 getch has returned; it counts as waiting.
std::optional<uint8_t> pending_scan;

[[noreturn]] void end_on_break() {
  platform::trace("break");
  platform::end_process(platform::break_status, false);
}

[[noreturn]] void end_script_ran_out() {
  std::fprintf(stderr, "VGA_KEYS: the key script ran out while the program waits for a key\n");
  platform::end_process(platform::script_ran_out_status, false);
}

int poll() {
  machine::Keyboard& keyboard = machine::pc().keyboard;
  platform::Session& session = platform::session();
  for (;;) {
    if (keyboard.take_break()) end_on_break();
    if (pending_scan) return 1;
    if (std::optional<machine::Keystroke> head = keyboard.peek()) {
      if (head->character == ctrl_c) {
        keyboard.take();
        end_on_break();
      }
      return 1;
    }
    switch (session.key_script.answer_ask(false, keyboard)) {
      case platform::KeyScriptReader::Answer::typed:
        continue;
      case platform::KeyScriptReader::Answer::no_key:
        return 0;
      case platform::KeyScriptReader::Answer::ran_out:
        if (session.person_can_type) return 0;
        end_script_ran_out();
    }
  }
}

machine::Keystroke wait_for_keystroke() {
  machine::Keyboard& keyboard = machine::pc().keyboard;
  platform::Session& session = platform::session();
  for (;;) {
    if (std::optional<machine::Keystroke> keystroke = keyboard.take()) return *keystroke;
    if (session.key_script.answer_ask(true, keyboard) == platform::KeyScriptReader::Answer::ran_out) {
      if (session.person_can_type) return keyboard.wait_and_take();
      end_script_ran_out();
    }
  }
}

}  // namespace

int kbhit() {
  machine::spend_cycles(machine::cost::kbhit);
  int waiting = poll();
  platform::trace("kbhit %d", waiting);
  return waiting;
}

int getch() {
  machine::spend_cycles(machine::cost::getch);
  int code;
  if (pending_scan) {
    code = *pending_scan;
    pending_scan.reset();
  } else {
    machine::Keystroke keystroke = wait_for_keystroke();
    code = keystroke.character;
    if (keystroke.character == 0) pending_scan = keystroke.scan;
  }
  platform::trace("getch %d", code);
  return code;
}

}  // namespace dos
