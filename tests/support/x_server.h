#pragma once

// What the window tests ask of the X server directly, apart from the tests:
// Xlib's macros (None, Bool, Status) clash with GoogleTest's names.

#include <vector>

// What a window manager sends when a person closes the window; false when no X server answers.
bool request_window_close(unsigned long window);

// Reads a window's pixels as the X server shows them, fast enough to see each refresh.
class WindowReader {
 public:
  explicit WindowReader(unsigned long window);
  ~WindowReader();
  WindowReader(const WindowReader&) = delete;
  WindowReader& operator=(const WindowReader&) = delete;

  // The relative luminance (0 to 1, from the sRGB levels) of every step-th
  // pixel of every step-th row, rows top first; empty when the window cannot be read.
  std::vector<float> luminance(int step);

 private:
  void* display_;
  unsigned long window_;
};
