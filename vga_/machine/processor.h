#pragma once

#include <cstdint>

// The emulated processor's speed. Every operation the programs use costs a
// number of emulated cycles; the program's thread counts them, and when it runs
// ahead of the set speed it sleeps. Headless at the default speed (as fast as
// this machine allows) nothing ever sleeps and the count costs one add; beside
// a display the program's thread also looks, now and then, for a person's
// request to pause or to change the speed. The count is also the emulated
// time, at which events can be scheduled.
namespace machine {

// What each operation costs in emulated cycles: 16-bit code as a compiler of the
// time made it, on a 286/386-class processor (instruction times from the
// processor manuals, rounded).
namespace cost {
// vga_setcolor and vga_drawpixel: two near calls with their frames (about 40),
// the multiply by 320 (IMUL, 21), the add, loading ES and the byte store (about 25),
// and the caller's loop (about 14).
inline constexpr uint32_t plot = 100;
// poke: a call, loading ES:DI from the arguments and one store.
inline constexpr uint32_t poke = 30;
// One step of the counting delay: a 32-bit increment and compare done as two
// 16-bit halves (ADD/ADC, CMP/SBB) and the loop's jump.
inline constexpr uint32_t delay_step = 12;
// vga_setpallet: INT 10h in and out (about 70), the BIOS's dispatch and its
// three OUTs to the DAC with the index write (about 150), and the call around it.
inline constexpr uint32_t set_dac_register = 250;
// INT 10h's cursor functions (AH 01h, 02h, 03h) and its blinking switch (AX
// 1003h): INT 10h in and out (about 70), the BIOS's dispatch and its work on
// the BIOS data area (about 60), and two index and data OUT pairs to the CRTC
// or the attribute controller (about 70).
inline constexpr uint32_t video_register_call = 200;
// A mode switch: the BIOS clears 64 KiB with REP STOSW (about 32768 × 3) and
// loads 768 DAC levels through the data port.
inline constexpr uint32_t mode_switch = 110000;
// rand: the 32-bit multiply by 22695477 as three 16-bit MULs (about 25 each),
// the add, the shift and the call.
inline constexpr uint32_t rand = 120;
// kbhit and getch: INT 21h into DOS, its check of the break flag and a call
// to the keyboard BIOS (INT 16h); a key read also empties the buffer slot.
inline constexpr uint32_t kbhit = 500;
inline constexpr uint32_t getch = 600;
// inp and outp: a call, the IN or OUT (about 12 on a 386) and the return.
inline constexpr uint32_t port_access = 30;
// Any other BIOS or DOS call: INT in and out and the handler's dispatch.
inline constexpr uint32_t bios_call = 200;
// One dot through INT 10h AH 0Ch or 0Dh: the call, the multiply by 320 and the store.
inline constexpr uint32_t bios_dot = 300;
// One character of the teletype in mode 13h: the call and 64 dots of the glyph.
inline constexpr uint32_t teletype_character = 1500;
// One character in text mode: the call, the cell's address from the cursor and its store.
inline constexpr uint32_t text_character = 300;
// A character moved or blanked by a scroll: a cell is one MOVSW, a glyph of mode
// 13h 64 bytes in 32, at about a mode switch's clear's 1.7 cycles a byte.
inline constexpr uint32_t scrolled_cell = 4;
inline constexpr uint32_t scrolled_glyph = 110;
// A read or write of the BIOS data area through a pointer: one MOV.
inline constexpr uint32_t memory_access = 5;
}  // namespace cost

// Only the program's thread touches these.
struct ProcessorClock {
  // The emulated time in cycles: those the operations cost and those the
  // processor waited through (a millisecond delay without a display).
  uint64_t cycles = 0;
  // Of those, the ones waited through.
  uint64_t waited = 0;
  // The count at which something is due next (see schedule_event); never at
  // full speed with nothing scheduled.
  uint64_t next_check = UINT64_MAX;
  // For the writes that programs make thousands of times a frame (a DAC
  // register set, an OUT): the count at which one looks at the PC's clocks,
  // which their keeper sets (set_write_look), and the first at which one must
  // look at anything, that or the most a write counts before next_check, so
  // that a write with nothing due makes one comparison.
  uint64_t write_look = 0;
  uint64_t next_write_check = 0;
  // While set, next_write_check is 0 and every such write looks at everything.
  bool every_write_looks = false;
};

// Named plainly for the code that tools/dos-cc's pass adds to a program (dos_compilers/compiled_code.h).
inline ProcessorClock processor_clock asm("vga_processor_clock");

// The most cycles a write counts: a DAC register set's.
inline constexpr uint64_t largest_write_cost = cost::set_dac_register;

inline void update_next_write_check() {
  uint64_t before_next_check =
      processor_clock.next_check > largest_write_cost ? processor_clock.next_check - largest_write_cost : 0;
  uint64_t first = processor_clock.write_look < before_next_check ? processor_clock.write_look : before_next_check;
  processor_clock.next_write_check = processor_clock.every_write_looks ? 0 : first;
}

inline void set_every_write_looks(bool looks) {
  processor_clock.every_write_looks = looks;
  update_next_write_check();
}

inline void set_write_look(uint64_t cycles) {
  processor_clock.write_look = cycles;
  update_next_write_check();
}

// Something that happens at an emulated time, on the program's thread: keeping
// pace with the real clock, taking a recording's frame. It is called once the
// count has reached its time, with the count, and returns the count at which
// it is due next (UINT64_MAX for never).
using CycleEvent = uint64_t (*)(uint64_t cycles);

// Calls event once the count reaches at, in place of any time it had; UINT64_MAX
// takes it off. On the program's thread, or before it starts.
void schedule_event(CycleEvent event, uint64_t at);

// Runs every event whose time has come; spend_cycles calls it at next_check.
void run_due_events();

// Counts without looking at the clock: all that a program built to run as fast
// as this machine allows does, so that its loops keep everything in registers.
inline void count_cycles(uint64_t cycles) { processor_clock.cycles += cycles; }

inline void spend_cycles(uint64_t cycles) {
  processor_clock.cycles += cycles;
  if (processor_clock.cycles >= processor_clock.next_check) [[unlikely]] run_due_events();
}

// Lets so many milliseconds of emulated time pass at the set speed (none at
// full speed), as the processor waits; what falls due meanwhile runs.
void wait_emulated_ms(uint32_t milliseconds);

// The emulated time since the start in microseconds, at the set speed (0 at full speed).
uint64_t emulated_microseconds();

// The time the PC's clocks show (the retrace, the timer chip, the BIOS's tick),
// in nanoseconds since the speed was set. At a set speed it is the cycles spent
// at that speed (each stretch at its own when a person changes it; a pause
// adds nothing). As fast as this machine allows, beside a display it is the real
// time, so that a program waiting for the retrace sees 70 of them a second;
// headless it is the cycles at the fastest preset's speed, so runs repeat exactly.
uint64_t emulated_time();

// The first cycle count at which the emulated time has reached time, so that
// a caller can tell that nothing is due yet without reading the clock; 0 when
// the clocks follow real time and only the clock can tell.
uint64_t cycles_at(uint64_t time);
// Whether the clocks show the real time (beside a display at full speed).
bool clocks_show_real_time();

// Lets the emulated time pass until time, as the processor waits for the next
// retrace, the next timer tick or the end of a delay: the cycles are waited
// through (kept to the set speed beside a display), or the real time is when
// the clocks follow it.
void pass_emulated_time_to(uint64_t time);
// The same for a poll's wait for the next change of what it polls. While the
// clocks follow the real time, they may run up to a few milliseconds ahead of
// it instead, so that a loop waiting through changes that come sooner than a
// sleep can wake (the input status's, every scan line) sleeps in whole
// milliseconds and still sees each change, in order, at its emulated time.
void pass_emulated_time_polling(uint64_t time);

// Cycles per millisecond of the named speed presets.
struct ProcessorPreset {
  const char* name;
  uint32_t cycles_per_ms;
};
inline constexpr ProcessorPreset processor_presets[] = {
    {"8086", 4770}, {"286", 12000}, {"386", 33000}, {"486", 66000},
};

// Sets the speed; 0 means as fast as this machine allows. With paced false the
// cycles are counted but nobody waits for them and nothing pauses (a headless run).
void set_processor_speed(uint32_t cycles_per_ms, bool paced);
// The speed in force, in cycles per millisecond.
uint32_t processor_speed();

// A person's requests, from the display's thread. The program's thread follows
// at its next check: within one emulated millisecond, or a few microseconds at
// full speed.
void request_processor_speed(uint32_t cycles_per_ms);
void request_pause(bool paused);

// After a wait outside the cycle count (a key read, a real-time delay, a
// retrace waited for in real time): holds the program's thread there while a
// pause is asked for, and takes up a new speed at its next operation. Such
// waits may pass a long real time and few cycles.
void take_up_requests();

// What the program's thread does on a person's request, as it does it: it stops
// for a pause, goes on, or takes up a new speed.
enum class ProcessorEvent { paused, resumed, speed_changed };
// Called on the program's thread with the speed in force; for the trace.
void set_processor_listener(void (*listener)(ProcessorEvent event, uint32_t cycles_per_ms));

}  // namespace machine
