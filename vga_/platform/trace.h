#pragma once

#include <string>
#include <string_view>

namespace platform {

// The event trace: one line per platform event, for tests and for a person
// finding out what a program did. Lines are buffered, so that a headless run
// stays fast; a run beside a display flushes them every few frames. Any
// thread may call these.

// Opens the file at path to write the trace to; throws std::runtime_error
// with the reason.
void open_trace(const std::string& path);
// False once the trace has failed to be written, when the line is dropped.
bool write_trace_line(std::string_view line);
// Writes out the lines buffered; false once the trace has failed.
bool flush_trace();
// Writes the last line, if not empty, and everything buffered; the lines that
// come after are dropped.
void end_trace(std::string_view last_line = {});
// Writes out what is buffered, for a crash's signal handler: async-signal-safe,
// and nothing when another thread is in the middle of a write.
void flush_trace_in_crash();
// Why the trace could not be written completely, as one line naming
// VGA_TRACE; empty while nothing has failed.
std::string trace_failure();

}  // namespace platform
