#pragma once

#include <functional>

// Waits for the condition to hold; false when it never does. Every wait ends
// as soon as its condition holds; the bound only keeps a broken run from
// hanging, even in a sanitizer build on a busy machine.
bool eventually(const std::function<bool()>& condition);
