#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "display/display.h"
#include "display/flash_guard.h"
#include "display/host_controls.h"
#include "display/key_router.h"
#include "display/latency_log.h"
#include "machine/keyboard.h"
#include "picture/frame.h"

namespace display {

// What only a display itself can do for its presenter: the window through SDL,
// the terminal in its cells, the page on its canvas.
class Screen {
 public:
  virtual ~Screen() = default;
  // Shows what the host keys changed (HostControls::status): the window's or
  // the page's title, the terminal's status line.
  virtual void show_status(const std::string& status) = 0;
  // Tells the person a line: where a screenshot went, a recording's start or
  // end, why the picture lags.
  virtual void say(const std::string& line) = 0;
  // Takes a screenshot of what the machine shows; returns the line to say.
  virtual std::string take_screenshot() = 0;
  virtual void toggle_full_screen() = 0;
  virtual void set_muted(bool muted) = 0;
};

// What every display shares between the machine and its screen: the frame
// shown and the newest, the flash guard between them, the recording's frames,
// the host keys' controls and the keys typed for the program. It runs on the
// display's thread.
class Presenter {
 public:
  using Clock = std::chrono::steady_clock;

  Presenter(machine::Machine& pc, const DisplayOptions& options, Screen& screen);

  // Does what a host key asks; false for the quit key.
  bool do_host_action(HostAction action);
  // Does what a routed key press asks; false for the quit key. A host key
  // held down does nothing more as it repeats.
  bool take_key(const KeyRoute& route, bool repeat);
  // Types a keystroke for the program, timed by the latency log.
  void type(machine::Keystroke keystroke);
  // A changed picture has reached the screen: the latency log's lines for the
  // keys typed before it. Throws LatencyLogError when they cannot be written.
  void changed_picture_presented() {
    if (latency_log_) latency_log_->changed_picture_presented();
  }
  // No more lines after the latency log failed.
  void close_latency_log() { latency_log_.reset(); }

  const HostControls& controls() const { return controls_; }
  FlashGuard& flash_guard() { return flash_guard_; }
  // The frame on the screen and the newest, which the flash guard may hold back.
  std::unique_ptr<picture::Frame>& shown() { return shown_; }
  std::unique_ptr<picture::Frame>& captured() { return captured_; }

 private:
  machine::Machine& pc_;
  FrameRecorder& recorder_;
  Screen& screen_;
  HostControls controls_;
  FlashGuard flash_guard_;
  std::unique_ptr<LatencyLog> latency_log_;
  std::unique_ptr<picture::Frame> captured_ = std::make_unique<picture::Frame>();
  std::unique_ptr<picture::Frame> shown_ = std::make_unique<picture::Frame>();
};

}  // namespace display
