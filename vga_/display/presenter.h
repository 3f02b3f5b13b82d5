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

// The VGA's vertical refresh, in mode 13h and in text mode, which times its blinking.
inline constexpr double refresh_rate = 70.086;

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
  // The display's key for a host action, for the lines it says.
  virtual std::string host_key_name(HostAction action) const = 0;
};

// How a display shows text mode: as a picture like any other mode's, or in
// characters of its own (the terminal), so that a text frame needs no picture.
enum class TextFrames { as_pictures, as_characters };

// What became of the newest frame: offered to the flash guard when it differs
// from the shown one (or the guard held part of the last), admitted when the
// guard let it through.
struct FrameOffer {
  bool offered = false;
  bool admitted = false;
};

// What every display shares between the machine and its screen: the frame
// shown and the newest, the flash guard between them, the recording's frames,
// the host keys' controls and the keys typed for the program. It runs on the
// display's thread.
class Presenter {
 public:
  using Clock = std::chrono::steady_clock;

  Presenter(machine::Machine& pc, const DisplayOptions& options, Screen& screen, TextFrames text_frames);

  // The monitor's frames since the display opened, which time the blinking.
  void count_frames_scanned(Clock::time_point now);
  // Captures the machine's frame at now, hands it to a recording that runs
  // (exact, before the guard) and offers it to the flash guard. The first frame
  // held back has the screen say why its picture lags.
  FrameOffer offer_frame(Clock::time_point now);
  // Makes the admitted frame the shown one and turns it into the shown
  // picture, in which the pixels the guard holds back keep what the screen
  // showed of them.
  void show_admitted();
  const picture::Frame& shown_frame() const { return *shown_; }
  const picture::Frame& captured_frame() const { return *captured_; }
  // The shown frame's picture (for TextFrames::as_characters, the last frame's
  // that was not text), and the one shown before it.
  const picture::RgbPicture& picture() const { return *picture_; }
  const picture::RgbPicture& previous_picture() const { return *previous_picture_; }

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

 private:
  machine::Machine& pc_;
  FrameRecorder& recorder_;
  Screen& screen_;
  const TextFrames text_frames_;
  const Clock::time_point started_ = Clock::now();
  HostControls controls_;
  FlashGuard flash_guard_;
  std::unique_ptr<LatencyLog> latency_log_;
  // The frame on the screen and the newest, which the flash guard may hold back.
  std::unique_ptr<picture::Frame> captured_ = std::make_unique<picture::Frame>();
  std::unique_ptr<picture::Frame> shown_ = std::make_unique<picture::Frame>();
  std::unique_ptr<picture::RgbPicture> picture_ = std::make_unique<picture::RgbPicture>();
  std::unique_ptr<picture::RgbPicture> previous_picture_ = std::make_unique<picture::RgbPicture>();
};

}  // namespace display
