#pragma once

#include <string>
#include <string_view>

#include "display/display.h"

namespace platform {

inline constexpr int setting_error_status = 2;

// Ends the run from the program's line of control. Without a display this is
// the process's own end: with clean_up the C++ end-of-process clean-up runs,
// as the C library's exit does, without it the process stops at once (a
// break). With a display the status goes to the main thread, which closes the
// display and ends the process, and the calling thread waits for that. A
// message goes to standard error, after the display has closed. A trace that
// could not be written completely turns any end into its own failure.
[[noreturn]] void end_run(int status, bool clean_up, const std::string& message);

// The program called the C library's exit itself, which has begun ending the
// process: the run's end is traced and its recording finished, and beside a
// display the status goes to the main thread as end_run's does. Nothing when
// the run is ending already.
void end_on_library_exit(int status);

// Flushes the C library's streams, the program's files among them, unless
// another thread holds the console's: the program's thread holds them while it
// reads a line (scanf, gets, fgets, getchar, cin) and, at the run's end, may
// never let go; it flushed them itself when it ended the run.
void flush_streams();

// Ends the run on a fault of the platform's inputs: one line on standard error, status 2.
[[noreturn]] void fail(const std::string& message);

// Writes a line of the trace for the DOS services; a trace that cannot be
// written ends the run.
void trace_event(std::string_view line);

// Asks for the run's end from the display's thread, which goes on until its
// display sees the request.
void request_end(int status, const std::string& message);

// SIGTERM, SIGINT and SIGHUP: while a recording runs, the run finishes it first
// (at the program's next refresh headless, once the display has stopped beside
// one) and then ends by the signal all the same; otherwise, or at a second
// signal, the signal ends the process at once, as it would without this.
void catch_ending_signals();
// The signal caught while a recording ran, or 0.
int caught_ending_signal();
// Ends the process by the signal, as if it had not been caught.
[[noreturn]] void end_by_signal(int signal_number);

// The text the program writes to its console goes to standard output, held
// back while a display draws there and written once it has closed. To a
// terminal, code page 437 is written as the characters the screen shows, in
// UTF-8; to a file or a pipe the bytes go as the program wrote them.
void write_program_text(std::string_view text);
void hold_program_text();
void release_program_text();

// Whether the run's end traces the emulated cycles it used.
void trace_cycles_at_end(bool trace_cycles);

// Makes a write to a pipe or FIFO whose reader has gone fail with EPIPE, and one
// past the file-size limit (ulimit -f) with EFBIG, to be reported as any failed
// write is, instead of ending the process by SIGPIPE or SIGXFSZ; either signal
// sent by someone else still ends it.
void report_failed_writes();

// The threads that run_beside_display starts: the program's and the trace's
// flusher. The web build readies a worker for each, and one for main, before
// the run starts.
inline constexpr int threads_beside_display = 2;

// Runs the program on a thread of its own while the display runs on this one,
// flushing the trace every few frames; returns the status to end the process
// with once either has ended, and sets message to what is left to say on
// standard error once the display has closed. A display that the person
// closed ends the trace with "close" and the status.
int run_beside_display(display::Display& display, void (*run_program)(), std::string& message);

}  // namespace platform
