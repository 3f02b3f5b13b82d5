#pragma once

// The BIOS interrupt call, the speaker and the millisecond wait.

#include "dos/services.h"

using dos::REGS;
using dos::int86;
using dos::sound;
using dos::nosound;
using dos::delay;
