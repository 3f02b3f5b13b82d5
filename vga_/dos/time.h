#pragma once

// The calendar clock.

#include <cstdint>

namespace dos {

// Seconds since 1 January 1970, also stored through seconds unless it is null.
int32_t time(int32_t* seconds);

}  // namespace dos

using dos::time;
