#pragma once

#include <memory>
#include <string>

#include "machine/machine.h"

namespace display {

// How the program's end reaches a display: the program's thread posts its exit
// status here and the display, on the main thread, stops and closes.
class ProgramEnd {
 public:
  virtual ~ProgramEnd() = default;
  virtual bool requested() const = 0;
};

// A way of showing the machine to a person and taking their keys. It runs on
// the main thread while the program runs on its own.
class Display {
 public:
  virtual ~Display() = default;
  // Shows the machine until the program ends or the person closes the display.
  // Returns the exit status to end the process with when the person closed it.
  virtual int run(const ProgramEnd& end) = 0;
};

// Opens a display; throws std::runtime_error with a one-line reason when it cannot.
using DisplayFactory = std::unique_ptr<Display> (*)(machine::Machine& pc);

struct DisplayEntry {
  const char* name;
  // Null for the headless run, which has no display and no second thread.
  DisplayFactory open;
  // Whether it can be used here without being asked for (a window needs a
  // graphical session, the terminal display a terminal).
  bool (*available)();
};

const DisplayEntry* find_display(const std::string& name);
// The display used when VGA_DISPLAY is not set: the first available one, or
// null when none can be used here.
const DisplayEntry* default_display();
// The names VGA_DISPLAY takes, but except, joined by commas.
std::string display_names(const std::string& except = "");

}  // namespace display
