#pragma once

#include <cstdint>

// The mouse's buttons apart from the mouse (mouse.h), for what only names
// one, as a key script's press does.
namespace machine {

enum class MouseButton : uint8_t { left = 0, right = 1 };

}  // namespace machine
