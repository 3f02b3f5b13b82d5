#pragma once

#include <cstdint>
#include <optional>

// The counting delay as the copy of a program that keeps a set speed runs it,
// which looks at its events after each block it counts: so a count that runs
// past its end is stopped at its next block instead of hanging the test.

// The cycles delay(start, end) charged, or none when it charged again after
// reaching most.
std::optional<uint64_t> paced_delay_cycles(uint32_t start, uint32_t end, uint64_t most);
