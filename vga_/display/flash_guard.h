#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>

#include "picture/frame.h"

namespace display {

// Keeps a display from flashing, after WCAG 2.3.1's general and red flash
// thresholds. Each pixel's relative luminance (from the sRGB levels the screen
// shows) and its red level ((R - G - B) × 320 in linear light where R / (R + G
// + B) is at least 0.8, else 0) are followed through the frames shown. A
// transition is a swing back from the last peak or valley of at least 0.1 in
// luminance with the darker side below 0.8, or of more than 20 in red level.
//
// Flashes count by the area they cover on the screen: a quarter of a 10-degree
// field, which at a desktop's viewing distance WCAG takes as a quarter of 341 ×
// 256 screen pixels. A field of that size is laid over the picture at every
// place, in blocks of 4 × 4 of the picture's pixels (all the blocks a field
// touches, so that no field counts less than it covers). A field objects when
// showing the frame would leave pixels covering a quarter of it with more than
// six transitions (three flashes) of one kind within the last counted_over, or
// when the frame's own transitions of one kind cover a quarter of it and six
// frames whose transitions did so there were shown in the last counted_over.
// The pixels that would make a transition within a field that objects keep
// what the screen showed of them; the rest of the frame is shown at once, so
// the newest frame gets through as soon as the limit allows. It never touches
// the machine: the program runs on as fast as it likes.
class FlashGuard {
 public:
  using Clock = std::chrono::steady_clock;
  // A fifth longer than WCAG's second: a frame reaches the screen later than it
  // is admitted, by the window system's presenting and not always by the same,
  // and any second of the screen itself must keep to three flashes.
  static constexpr std::chrono::milliseconds counted_over{1200};

  // A guard that is not enabled admits every frame and does no work. Until told
  // otherwise it takes the picture to fill a 1024 × 768 screen.
  explicit FlashGuard(bool enabled);
  ~FlashGuard();
  FlashGuard(const FlashGuard&) = delete;
  FlashGuard& operator=(const FlashGuard&) = delete;

  // The picture's size on the screen (both modes fill the same area), in the
  // screen's own pixels: the device's pixels on a page.
  void set_shown_size(int width, int height);

  // Whether to show candidate at now in place of the frame admitted last (at
  // first a black screen), but for the pixels it holds back, of which the
  // screen keeps what it shows (see keep_held). An admitted frame becomes the shown
  // one; a frame held whole (one that would flash in a switch between text
  // mode and mode 13h, whose pictures do not mix) changes nothing. While a
  // frame was held whole or in part, offer the newest frame again at the next
  // refresh even when the machine's picture has not changed since. A frame
  // that makes no transition is always admitted whole. A time before one
  // already given counts as that one.
  bool admit(const picture::Frame& candidate, Clock::time_point now);
  // Whether the last frame offered was held back, whole or in part: the next
  // refresh should offer the newest frame again.
  bool holding() const { return holding_; }
  // Puts back in picture, the admitted frame's picture, what the screen showed
  // (shown) of the pixels held back, when both are mode 13h's.
  void keep_held(const picture::RgbPicture& shown, picture::RgbPicture& picture) const;
  // Turns the guard on or off, starting afresh from shown as the frame on the
  // screen at now. Whether a frame has been held back stays, so that a display
  // says once a run why its picture lags, and so does holding(), so that what
  // was held back of shown is offered again.
  void restart(bool enabled, const picture::Frame& shown, Clock::time_point now);

  // Whether any frame has been held back.
  bool held_once() const { return held_once_; }
  // True right after the call to admit that held back a frame for the first
  // time: the moment for the display to say once why its picture lags.
  bool first_hold() const { return first_hold_; }

 private:
  struct Channel;
  struct Field;

  // No frame yet counted: nothing shown but the black screen.
  void start(bool enabled);
  // Measures in both channels what showing candidate would do.
  void measure(const picture::Frame& candidate);
  // Keeps the pixels that would make a transition within the fields that
  // object at their shown levels, says which they are in held_ and whether there are any.
  bool hold_objecting_fields();

  bool enabled_;
  bool held_once_ = false;
  bool first_hold_ = false;
  Clock::time_point latest_;
  // The relative luminance, for general flashes, and the red level, for red ones.
  std::unique_ptr<Channel> luminance_;
  std::unique_ptr<Channel> red_;
  std::unique_ptr<Field> field_;
  // Whether the shown frame is a text screen.
  bool shown_text_ = true;
  bool holding_ = false;
  // The pixels of the frame admitted last that the screen keeps as it showed them, marked with 1.
  std::unique_ptr<std::array<uint16_t, machine::visible_bytes>> held_;
};

}  // namespace display
