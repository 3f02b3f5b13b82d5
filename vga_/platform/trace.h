#pragma once

#include <string>

namespace platform {

// The event trace: one line per platform event, for tests and for a person
// finding out what a program did.
bool open_trace(const std::string& path);
// Writes one line, formatted as printf does, when tracing.
[[gnu::format(printf, 1, 2)]] void trace(const char* format, ...);
void flush_trace();

}  // namespace platform
