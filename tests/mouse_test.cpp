// The mouse driver as a program calls it (INT 33h), driven by key scripts: how
// the script's mouse and key tokens meet the program's reads of the mouse and
// asks of the keyboard, the event handler's calls, and the pointer that frames
// show and memory never holds.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dos/far_memory.h"
#include "dos/host.h"
#include "dos/interrupts.h"
#include "dos_compilers/include/vga_dos/registers.h"
#include "dos/services.h"
#include "dos/timer_interrupts.h"
#include "machine/machine.h"
#include "machine/memory.h"
#include "picture/frame.h"
#include "settings/key_script.h"
#include "support/interrupt_call.h"
#include "support/program_run.h"

namespace {

platform::KeyScriptReader key_script;

bool answer_keys(bool asker_waits) {
  platform::KeyScriptReader::Answer answer = key_script.answer_ask(asker_waits, machine::pc());
  return answer == platform::KeyScriptReader::Answer::typed || answer == platform::KeyScriptReader::Answer::moved;
}

void answer_mouse() { key_script.answer_mouse_read(machine::pc()); }

// A person at the keyboard and the mouse, the script first, the pointer in the
// middle and no button held; mode 13h.
void feed(const char* script) {
  dos::Host& host = dos::host();
  host.person_can_type = true;
  host.keys_wanted = answer_keys;
  host.mouse_wanted = answer_mouse;
  key_script.load(platform::parse_key_script("VGA_KEYS", script));
  while (machine::pc().keyboard.take()) {
  }
  machine::pc().mouse.release(machine::MouseButton::left);
  machine::pc().mouse.release(machine::MouseButton::right);
  machine::pc().mouse.move_to(320, 100);
  interrupt_call(0x10, 0x0013);
}

std::string status() {
  dos::REGS regs = interrupt_call(0x33, 3);
  return std::to_string(regs.cx) + "," + std::to_string(regs.dx) + " " + std::to_string(regs.bx);
}

// What the event handler was called with, and the interrupted program's pseudo-registers as it found them.
std::vector<std::string> handled;

void note_event() {
  const WORDREGS& event = dos_pseudo_registers.x;
  handled.push_back(std::to_string(event.ax) + " " + std::to_string(event.bx) + " " + std::to_string(event.cx) + "," +
                    std::to_string(event.dx) + " " + std::to_string(static_cast<int16_t>(event.si)) + "," +
                    std::to_string(static_cast<int16_t>(event.di)));
}

// INT 33h AX 0Ch with ES:DX at the handler, as a program passes them.
void set_handler(uint16_t conditions, void (*handler)()) {
  handled.clear();
  void* code = reinterpret_cast<void*>(handler);
  dos::Registers registers;
  registers.ax = 0x0C;
  registers.cx = conditions;
  registers.es = dos::segment_of(code);
  registers.dx = dos::offset_of(code);
  dos::run_interrupt(0x33, registers);
}

}  // namespace

TEST(MouseDriver, ResetSaysTwoButtons) {
  feed("");
  dos::REGS regs = interrupt_call(0x33, 0);
  EXPECT_EQ(regs.ax, 0xFFFF);
  EXPECT_EQ(regs.bx, 2);
  EXPECT_EQ(status(), "320,100 0");
}

TEST(MouseDriver, EachReadOfAPollingLoopSeesTheNextMouseTokenAndKbhitTheKeys) {
  feed("mouse:100,50 press:left mouse:200,60 release:left x");
  interrupt_call(0x33, 0);
  std::vector<std::string> seen;
  while (!dos::kbhit()) seen.push_back(status());
  EXPECT_EQ(seen, (std::vector<std::string>{"100,50 0", "100,50 1", "200,60 1", "200,60 0"}));
  EXPECT_EQ(dos::getch(), 'x');
}

TEST(MouseDriver, KbhitTakesTheMouseTokensOfAProgramThatStoppedReadingTheMouse) {
  feed("mouse:8,8 press:left release:left idle:1 x");
  interrupt_call(0x33, 0);
  EXPECT_EQ(status(), "8,8 0");
  // The first ask after the read leaves the mouse token; from then on they are the asks' own.
  std::vector<int> answers;
  for (int ask = 0; ask < 5; ++ask) answers.push_back(dos::kbhit());
  EXPECT_EQ(answers, (std::vector<int>{0, 0, 0, 0, 1}));
  EXPECT_EQ(machine::pc().mouse.take_presses(machine::MouseButton::left).count, 1);
  EXPECT_EQ(machine::pc().mouse.take_releases(machine::MouseButton::left).count, 1);
}

TEST(MouseDriver, ReadsOfAProgramThatNeverAsksTheKeyboardTakeKeysAndIdles) {
  feed("idle:1 x mouse:5,5");
  interrupt_call(0x33, 0);
  // The first read leaves the idle once, for a program might ask the keyboard next.
  EXPECT_EQ(status(), "320,100 0");
  EXPECT_EQ(status(), "320,100 0");
  EXPECT_FALSE(machine::pc().keyboard.peek());
  EXPECT_EQ(status(), "320,100 0");
  EXPECT_EQ(machine::pc().keyboard.peek(), (machine::Keystroke{'x', 45}));
  EXPECT_EQ(status(), "5,5 0");
}

TEST(MouseDriver, GetchLetsTheHandlerSeeEachMouseTokenBeforeTheKey) {
  feed("mouse:10,20 press:left mouse:30,20 release:left press:right k");
  interrupt_call(0x33, 0);
  machine::pc().mouse.move_to(0, 20);
  set_handler(0x1F, note_event);
  dos_pseudo_registers.x.ax = 0x1234;
  EXPECT_EQ(dos::getch(), 'k');
  // Condition, buttons, place, the move's mickeys: 8 to 8 dots across, 16 down.
  EXPECT_EQ(handled, (std::vector<std::string>{"1 0 10,20 10,0", "2 1 10,20 0,0", "1 1 30,20 20,0",
                                                "4 0 30,20 0,0", "8 2 30,20 0,0"}));
  EXPECT_EQ(dos_pseudo_registers.x.ax, 0x1234);
}

TEST(MouseDriver, HandlerWaitsWhileInterruptsAreOffAndOnlyForItsConditions) {
  feed("");
  interrupt_call(0x33, 0);
  set_handler(0x02, note_event);
  dos::set_interrupt_flag(false);
  machine::pc().mouse.move_to(100, 100);
  machine::pc().mouse.press(machine::MouseButton::left);
  machine::pc().mouse.release(machine::MouseButton::left);
  dos::safe_point();
  EXPECT_TRUE(handled.empty());
  dos::set_interrupt_flag(true);
  dos::safe_point();
  EXPECT_EQ(handled, (std::vector<std::string>{"2 1 100,100 0,0"}));
  // A reset takes the handler away.
  interrupt_call(0x33, 0);
  machine::pc().mouse.press(machine::MouseButton::left);
  dos::safe_point();
  EXPECT_EQ(handled.size(), 1u);
}

TEST(MouseDriver, ThePointerShowsInFramesAndNeverInMemory) {
  feed("");
  for (uint32_t offset = 0; offset < machine::visible_bytes; ++offset) machine::store_byte(machine::video_window + offset, 9);
  interrupt_call(0x33, 0);
  interrupt_call(0x33, 4, 0, 200, 50);
  auto frame = std::make_unique<picture::Frame>();
  picture::capture_frame(machine::pc().video, *frame);
  EXPECT_EQ(frame->pixels[50 * 320 + 100], 9) << "hidden after the reset";
  interrupt_call(0x33, 1);
  picture::capture_frame(machine::pc().video, *frame);
  // The arrow's tip and outline in colour 0, its inside 15, at the place's dot (x halved in mode 13h).
  EXPECT_EQ(frame->pixels[50 * 320 + 100], 0);
  EXPECT_EQ(frame->pixels[52 * 320 + 101], 15);
  EXPECT_EQ(frame->pixels[52 * 320 + 103], 9);
  EXPECT_EQ(frame->pixels[50 * 320 + 99], 9);
  EXPECT_EQ(machine::load_byte(machine::video_window + 50 * 320 + 100), 9);
  // The DAC's pixel mask applies to it as to the rest.
  machine::pc().video.set_pixel_mask(0x07);
  picture::capture_frame(machine::pc().video, *frame);
  EXPECT_EQ(frame->pixels[52 * 320 + 101], 7);
  machine::pc().video.set_pixel_mask(0xFF);

  // In text mode, the cell's colours inverted.
  interrupt_call(0x10, 0x0003);
  machine::store_byte(machine::text_window + (6 * 80 + 25) * 2 + 1, 0x9E);
  interrupt_call(0x33, 0);
  interrupt_call(0x33, 1);
  interrupt_call(0x33, 4, 0, 203, 55);
  picture::capture_frame(machine::pc().video, *frame);
  EXPECT_EQ(frame->cells[(6 * 80 + 25) * 2 + 1], 0x61);
  EXPECT_EQ(frame->cells[(6 * 80 + 26) * 2 + 1], 0x07);
  EXPECT_EQ(machine::load_byte(machine::text_window + (6 * 80 + 25) * 2 + 1), 0x9E);
  interrupt_call(0x33, 2);
  picture::capture_frame(machine::pc().video, *frame);
  EXPECT_EQ(frame->cells[(6 * 80 + 25) * 2 + 1], 0x9E);
}

TEST(MouseDriver, HeadlessRunEndsWhenTheScriptRunsOutAtAReadOfTheMouse) {
  // paint asks kbhit, then reads the mouse: the idle is the last kbhit's.
  ProgramRun run = run_program("paint", "mouse:5,5 idle:1");
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.error_output, "VGA_KEYS: the key script ran out while the program reads the mouse\n");
  EXPECT_EQ(lines_starting(run.trace, "kbhit"), (std::vector<std::string>{"kbhit 0", "kbhit 0"}));
}
