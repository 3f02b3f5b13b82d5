// The mouse driver (INT 33h): a two-button mouse, its pointer, place, limits,
// buttons and motion, and the program's event handler. It is loaded before the
// program starts, so it starts as its reset leaves it.

#include "dos/mouse_driver.h"

#include "dos/far_memory.h"
#include "dos/host.h"
#include "dos_compilers/include/vga_dos/registers.h"
#include "dos/interrupts.h"
#include "dos/timer_interrupts.h"
#include "machine/machine.h"
#include "machine/processor.h"

namespace dos {
namespace {

using EventHandler = void (*)();

EventHandler event_handler = nullptr;

machine::Mouse& mouse() { return machine::pc().mouse; }

// Each of the program's calls: from the first the mouse is the program's, and
// the displays hand it over.
void driver_called() {
  machine::spend_cycles(machine::cost::bios_call);
  mouse().take_into_use();
}

// The program reads the mouse: the key script may move it first.
void mouse_read() {
  driver_called();
  service_called();
  if (host().mouse_wanted) host().mouse_wanted();
}

// The driver calls the handler far, with the event in the registers: in the
// processor's own, for a handler that reads them in inline assembly, and in
// the pseudo-registers, for one that reads _AX and the like. Those of the
// program it interrupts are as they were afterwards.
void call_with_registers(EventHandler handler, const machine::MouseEvent& event) {
  union REGS interrupted = dos_pseudo_registers;
  dos_pseudo_registers.x.ax = event.conditions;
  dos_pseudo_registers.x.bx = event.buttons;
  dos_pseudo_registers.x.cx = event.x;
  dos_pseudo_registers.x.dx = event.y;
  dos_pseudo_registers.x.si = static_cast<uint16_t>(event.horizontal_mickeys);
  dos_pseudo_registers.x.di = static_cast<uint16_t>(event.vertical_mickeys);
#if defined(__x86_64__)
  uint64_t ax = event.conditions, bx = event.buttons, cx = event.x, dx = event.y;
  uint64_t si = static_cast<uint16_t>(event.horizontal_mickeys), di = static_cast<uint16_t>(event.vertical_mickeys);
  register EventHandler target asm("r11") = handler;
  // Past the red zone, the stack aligned for a call, r12 keeping where it was.
  asm volatile(
      "lea -128(%%rsp), %%rsp\n\t"
      "mov %%rsp, %%r12\n\t"
      "and $-16, %%rsp\n\t"
      "call *%%r11\n\t"
      "mov %%r12, %%rsp\n\t"
      "lea 128(%%rsp), %%rsp"
      : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx), "+S"(si), "+D"(di), "+r"(target)
      :
      : "memory", "cc", "r8", "r9", "r10", "r12", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7",
        "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
#else
  handler();
#endif
  dos_pseudo_registers = interrupted;
}

// AX 0, and AX 21h (the reset of the driver alone, which here is all there is
// to reset): AX FFFFh, a mouse is there, and BX its 2 buttons.
void reset(Registers& registers) {
  driver_called();
  trace("mouse reset");
  event_handler = nullptr;
  mouse().reset();
  registers.ax = 0xFFFF;
  registers.bx = 2;
}

void show_pointer(Registers&) {
  driver_called();
  mouse().show_pointer();
}

void hide_pointer(Registers&) {
  driver_called();
  mouse().hide_pointer();
}

// BX the buttons held, CX and DX the place.
void get_status(Registers& registers) {
  mouse_read();
  machine::Mouse::Status status = mouse().status();
  registers.bx = status.buttons;
  registers.cx = status.x;
  registers.dx = status.y;
}

// AX 0Ah: BX 0 the text pointer's masks, CX the screen's and DX the cursor's.
// BX 1, the hardware cursor as the pointer, this driver lacks.
void set_text_pointer(Registers& registers) {
  if (registers.bx != 0) {
    unsupported(0x33, registers);
    return;
  }
  driver_called();
  mouse().set_text_pointer(registers.cx, registers.dx);
}

void set_position(Registers& registers) {
  driver_called();
  mouse().set_position(registers.cx, registers.dx);
}

// BX the button (0 the left, 1 the right): AX the buttons held, BX the count
// since the last ask, CX and DX the place of the last.
void give_count(Registers& registers, const machine::Mouse::ButtonCount& count) {
  registers.ax = count.buttons;
  registers.bx = count.count;
  registers.cx = count.x;
  registers.dx = count.y;
}

void get_presses(Registers& registers) {
  mouse_read();
  machine::MouseButton button = registers.bx == 1 ? machine::MouseButton::right : machine::MouseButton::left;
  give_count(registers, mouse().take_presses(button));
}

void get_releases(Registers& registers) {
  mouse_read();
  machine::MouseButton button = registers.bx == 1 ? machine::MouseButton::right : machine::MouseButton::left;
  give_count(registers, mouse().take_releases(button));
}

// CX and DX the limits, either way round.
void set_horizontal_limits(Registers& registers) {
  driver_called();
  mouse().set_horizontal_limits(registers.cx, registers.dx);
}

void set_vertical_limits(Registers& registers) {
  driver_called();
  mouse().set_vertical_limits(registers.cx, registers.dx);
}

// CX and DX the mickeys moved since the last ask, across and down.
void get_motion(Registers& registers) {
  mouse_read();
  machine::Mouse::Motion motion = mouse().take_motion();
  registers.cx = static_cast<uint16_t>(motion.horizontal);
  registers.dx = static_cast<uint16_t>(motion.vertical);
}

// CX the conditions to call it for, ES:DX the handler; conditions 0 call none.
void set_event_handler(Registers& registers) {
  driver_called();
  trace("mouse handler %x", registers.cx);
  event_handler = reinterpret_cast<EventHandler>(program_pointer(registers.es, registers.dx));
  mouse().set_event_conditions(event_handler ? registers.cx : 0);
}

constexpr InterruptFunction functions[] = {
    {0x0000, by_ax, reset},           {0x0001, by_ax, show_pointer},          {0x0002, by_ax, hide_pointer},
    {0x0003, by_ax, get_status},      {0x0004, by_ax, set_position},          {0x0005, by_ax, get_presses},
    {0x0006, by_ax, get_releases},    {0x0007, by_ax, set_horizontal_limits}, {0x0008, by_ax, set_vertical_limits},
    {0x000A, by_ax, set_text_pointer}, {0x000B, by_ax, get_motion},         {0x000C, by_ax, set_event_handler},
    {0x0021, by_ax, reset},
};

}  // namespace

const std::span<const InterruptFunction> mouse_driver_functions = functions;

void run_mouse_events() {
  if (!event_handler || !interrupt_can_come()) return;
  InterruptHandling handling;
  while (std::optional<machine::MouseEvent> event = mouse().take_event()) call_with_registers(event_handler, *event);
}

}  // namespace dos
