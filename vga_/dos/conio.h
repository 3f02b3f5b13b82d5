#pragma once

// The console keyboard.

#include "dos/services.h"

using dos::getch;
using dos::kbhit;
