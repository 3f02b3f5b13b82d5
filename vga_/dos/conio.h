#pragma once

// The console keyboard.

namespace dos {

// Waits for a key code and removes it, without echo and without looking for a break.
int getch();
// Nonzero when a key code is waiting; ends the process on a pending break.
int kbhit();

}  // namespace dos

using dos::getch;
using dos::kbhit;
