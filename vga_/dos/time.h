#pragma once

// The calendar clock.

#include "dos/services.h"

using dos::time;
