/*
 * Talks to the X server over connections of its own. request_window_close opens one for a single
 * message, while a WindowReader holds one for its lifetime and turns each capture into luminances.
 * When no connection opens, the result tells: false, or no values.
 */
#include "support/x_server.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cmath>

bool request_window_close(unsigned long window) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // A nonzero result says only that the event was sent, not that the program closed its window.
  Status sent = XSendEvent(display, window, False, NoEventMask, &event);
  XCloseDisplay(display);
  return sent != 0;
}

namespace {

// Undoes the sRGB curve, which is a straight line near black: level 10 (0.039) is divided by
// 12.92, level 11 (0.043) takes the power.
double linear(unsigned long level) {
  double value = static_cast<double>(level) / 255;
  return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

}  // namespace

WindowReader::WindowReader(unsigned long window) : display_(XOpenDisplay(nullptr)), window_(window) {}

WindowReader::~WindowReader() {
  if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

std::vector<float> WindowReader::luminance(int step) {
  std::vector<float> values;
  auto* display = static_cast<Display*>(display_);
  if (!display) return values;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window_, &attributes)) return values;
  XImage* image = XGetImage(display, window_, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (!image) return values;
  // step must be at least 1, or the loops never advance; a 640 × 480 window at step 4 gives 160 ×
  // 120 values.
  for (int y = 0; y < attributes.height; y += step) {
    for (int x = 0; x < attributes.width; x += step) {
      unsigned long pixel = XGetPixel(image, x, y);
      // The 24-bit TrueColor visual of the test's X server: 0xRRGGBB.
      values.push_back(static_cast<float>(0.2126 * linear(pixel >> 16 & 0xFF) + 0.7152 * linear(pixel >> 8 & 0xFF) +
                                          0.0722 * linear(pixel & 0xFF)));
    }
  }
  XDestroyImage(image);
  return values;
}
