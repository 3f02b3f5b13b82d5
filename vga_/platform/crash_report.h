#pragma once

#include <string_view>

namespace platform {

// Gives the calling thread a stack of its own for signal handlers, so that a
// fault's handlers still run once the thread's stack has run out (a recursion
// without end). Large, for the BIOS's services run in the traps' handler,
// which uses it too; its pages are taken only as they are used.
void give_this_thread_a_signal_stack();

// On a fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL): writes out the trace's
// buffered lines, lets the handler that was there before (the terminal's,
// which gives the terminal back) have its say, writes one line on standard
// error naming the program, the signal and, for a memory fault, the address
// and where it lies, and ends the process by the signal. Installed over the
// display's handlers, and before the program's thread sets up its traps.
void report_crashes(std::string_view program_name);

}  // namespace platform
