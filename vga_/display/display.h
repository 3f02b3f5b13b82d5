#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "picture/frame.h"

namespace machine {
struct Machine;
}

namespace display {

// The status of a run whose display went away under it (the terminal hung
// up, the window system's connection broke), as a hang-up ends a program.
inline constexpr int display_lost_status = 128 + 1;

// How the program's end reaches a display: the program's thread posts its exit
// status here and the display, on the main thread, stops and closes.
class ProgramEnd {
 public:
  virtual ~ProgramEnd() = default;
  virtual bool requested() const = 0;
  // For a display that has lost what it shows on and cannot even close: ends
  // the process at once with display_lost_status, the message (one line) on
  // standard error.
  [[noreturn]] virtual void display_lost(const std::string& message) const = 0;
};

// What Display::run throws when the latency log cannot be written; what() is the reason.
class LatencyLogError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A way of showing the machine to a person and taking their keys. It runs on
// the main thread while the program runs on its own.
class Display {
 public:
  virtual ~Display() = default;
  // Shows the machine until the program ends or the person closes the display.
  // Returns the exit status to end the process with when the person closed it
  // (or its terminal went away).
  virtual int run(const ProgramEnd& end) = 0;
};

// Where a display hands the frames it captures while the run is recorded, and
// the person's key to start or stop a recording. Called on the display's thread.
class FrameRecorder {
 public:
  virtual ~FrameRecorder() = default;
  // Whether a recording runs and wants the frames.
  virtual bool recording() const = 0;
  // The frame the display captured at a time, exactly as the machine held it:
  // before any flash guard, as a recording is exact.
  virtual void record(const picture::Frame& frame, std::chrono::steady_clock::time_point captured) = 0;
  // Starts a recording to a new <program>-N.gif in the current folder, or
  // stops the one that runs; returns the line that says which, or why a
  // recording of the person's own could not be, for the display to show.
  virtual std::string start_or_stop() = 0;
};

// What the settings decide about showing the machine. Displays read no
// settings of their own.
struct DisplayOptions {
  // The program's name, for a window's title and the names of screenshots.
  std::string program_name;
  // Square pixels rather than a VGA monitor's 4:3 picture.
  bool square_pixels = false;
  // Where the window logs each key's time to the screen, opened by the
  // platform and never closed; null for no log.
  std::FILE* latency_log = nullptr;
  // The run's recording; never null.
  FrameRecorder* recorder = nullptr;
  // Whether frames that would flash are held back at the start.
  bool flash_guard = true;
  // The processor's speed at the start, in emulated cycles per millisecond; 0 for full speed.
  uint32_t processor_speed = 0;
};

// A person who leaves the machine (closes the window, presses the quit key)
// ends the run at once, and that is no failure.
inline constexpr int person_left_status = 0;

// Opens a display; throws std::runtime_error with a one-line reason when it cannot.
using DisplayFactory = std::unique_ptr<Display> (*)(machine::Machine& pc, const DisplayOptions& options);

}  // namespace display
