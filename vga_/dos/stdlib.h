#pragma once

// The C library's generator and the end of the process.

#include <cstdint>

namespace dos {

void srand(uint16_t seed);
int16_t rand();
[[noreturn]] void exit(int status);

}  // namespace dos

using dos::srand;
using dos::rand;
using dos::exit;
