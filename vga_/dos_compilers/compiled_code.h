#pragma once

#include <cstdint>

// What the cycle-counting pass (tools/dos_cc/cycle_counting_pass.cpp) puts
// into a program that tools/dos-cc builds: each block of its code adds its
// cost to machine::processor_clock.cycles (named vga_processor_clock for it),
// and at each function's entry and loop's back edge, once the count has
// reached the next look, calls the look; a loop it can count is charged at
// its entry instead.
extern "C" {
// The count at which the program's code looks next: never while its static
// constructors run before the PC is on, at once when its main is called.
extern uint64_t vga_compiled_code_next_look;
// The host addresses [first, end) of the low memory whose accesses trap into
// the BIOS, whole pages: a loop charged at its entry must not reach them.
extern const uintptr_t vga_compiled_code_trapped_first;
extern const uintptr_t vga_compiled_code_trapped_end;
// A safe point in the program's own code: runs the cycle events due (the set
// pace, a pause, a new speed, a recording's frame), the mouse's events and the
// timer's interrupts due, then sets the next look.
void vga_compiled_code_look();
}
