#include "display/presenter.h"

#include <utility>

#include "machine/machine.h"

namespace display {

Presenter::Presenter(machine::Machine& pc, const DisplayOptions& options, Screen& screen, TextFrames text_frames)
    : pc_(pc),
      recorder_(*options.recorder),
      screen_(screen),
      text_frames_(text_frames),
      controls_(options),
      flash_guard_(options.flash_guard) {
  if (options.latency_log) latency_log_ = std::make_unique<LatencyLog>(options.latency_log);
}

void Presenter::count_frames_scanned(Clock::time_point now) {
  pc_.video.set_frames_scanned(static_cast<uint32_t>(std::chrono::duration<double>(now - started_).count() * refresh_rate));
}

FrameOffer Presenter::offer_frame(Clock::time_point now) {
  picture::capture_frame(pc_.video, *captured_);
  if (recorder_.recording()) recorder_.record(*captured_, now);
  // A frame the flash guard held back, whole or in part, is offered again.
  if (*captured_ == *shown_ && !flash_guard_.holding()) return {};
  bool admitted = flash_guard_.admit(*captured_, now);
  if (flash_guard_.first_hold()) {
    screen_.say(flash_guard_notice(screen_.host_key_name(HostAction::flash_guard)));
  }
  return {.offered = true, .admitted = admitted};
}

void Presenter::show_admitted() {
  std::swap(captured_, shown_);
  if (shown_->text() && text_frames_ == TextFrames::as_characters) return;
  std::swap(picture_, previous_picture_);
  picture::to_rgb(*shown_, *picture_);
  flash_guard_.keep_held(*previous_picture_, *picture_);
}

bool Presenter::do_host_action(HostAction action) {
  switch (action) {
    case HostAction::quit:
      return false;
    case HostAction::screenshot:
      screen_.say(screen_.take_screenshot());
      return true;
    case HostAction::record:
      screen_.say(recorder_.start_or_stop());
      return true;
    case HostAction::full_screen:
      screen_.toggle_full_screen();
      return true;
    case HostAction::pause:
    case HostAction::slower:
    case HostAction::faster:
    case HostAction::mute:
    case HostAction::flash_guard:
      break;
  }
  controls_.apply(action);
  if (action == HostAction::mute) screen_.set_muted(controls_.muted());
  if (action == HostAction::flash_guard) {
    // The guard starts afresh from what the screen shows.
    flash_guard_.restart(controls_.flash_guard(), *shown_, Clock::now());
  }
  screen_.show_status(controls_.status());
  return true;
}

bool Presenter::take_key(const KeyRoute& route, bool repeat) {
  switch (route.use) {
    case KeyUse::host_action:
      return repeat || do_host_action(route.action);
    case KeyUse::ctrl_break:
      pc_.keyboard.press_break();
      break;
    case KeyUse::keystroke:
      type(route.keystroke);
      break;
    case KeyUse::nothing:
      break;
  }
  return true;
}

void Presenter::type(machine::Keystroke keystroke) {
  pc_.keyboard.type(keystroke);
  if (latency_log_) latency_log_->key_typed();
}

}  // namespace display
