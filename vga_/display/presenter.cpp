#include "display/presenter.h"

namespace display {

Presenter::Presenter(machine::Machine& pc, const DisplayOptions& options, Screen& screen)
    : pc_(pc), recorder_(*options.recorder), screen_(screen), controls_(options), flash_guard_(options.flash_guard) {
  if (options.latency_log) latency_log_ = std::make_unique<LatencyLog>(options.latency_log);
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
