#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace picture {

struct Frame;

// An animated GIF of what the screen showed, encoded frame by frame as the
// frames come and put at its path whole by finish (see OutputFile).
//
// Time runs in steps of 20 ms, the shortest delay that viewers play as given
// (browsers slow delays of 0 and 10 ms down to 100 ms): each step shows the
// last picture that began before its middle, so every frame starts within
// 10 ms of its picture's time, a picture shown for less than a step may be
// passed over for the one after it, and the last picture is always kept. A
// picture that shows the same colours as the one before lengthens its frame.
// Every frame after the first holds only the rectangle whose colours changed,
// laid over the frame before; a frame whose palette differs from the first
// frame's carries its own colour table. The canvas is text mode's 720 × 400
// dots when the first frame is a text screen with characters on it, else mode
// 13h's 320 × 200 pixels: on text mode's, mode 13h is doubled and centred
// between black bars; on mode 13h's, text mode shows every 2.25th dot of every
// other line. Other modes show black. The GIF loops for ever.
class GifRecorder {
 public:
  // An unfinished recording leaves the path as it was.
  virtual ~GifRecorder() = default;

  // What the screen shows from time on, counted from the start; times never go
  // back. Throws std::runtime_error with the reason when writing fails, and
  // again at every later call.
  virtual void add(const Frame& frame, std::chrono::microseconds time) = 0;
  // Ends the recording at time and puts it at its path. Throws as add does;
  // nothing may be added after.
  virtual void finish(std::chrono::microseconds time) = 0;
};

// Starts a recording to path with what the screen shows at its time zero.
// Throws std::runtime_error with the reason when the path cannot be written,
// or when the build has no GIF encoder (the web build's).
std::unique_ptr<GifRecorder> start_gif_recording(const std::string& path, const Frame& first);

}  // namespace picture
