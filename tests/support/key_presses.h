#pragma once

// The keys a decoder gives, written as the tests' tables write them.

#include <cstdint>
#include <string>
#include <vector>

#include "machine/keys.h"

machine::KeyPress keystroke(uint8_t character, uint8_t scan);

inline const machine::KeyPress ctrl_break{{}, true};

std::string describe(const std::vector<machine::KeyPress>& keys);
