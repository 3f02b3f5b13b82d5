#include "display/terminal/terminal_display.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "display/host_controls.h"
#include "display/mouse_place.h"
#include "display/presenter.h"
#include "display/screenshot.h"
#include "display/sound/speaker_audio.h"
#include "display/terminal/key_decoder.h"
#include "display/terminal/screen_painter.h"
#include "display/terminal/terminal.h"
#include "machine/keys.h"
#include "machine/machine.h"
#include "picture/frame.h"

namespace display {
namespace {

using Clock = std::chrono::steady_clock;

// No more often than a VGA monitor refreshes.
constexpr auto paint_period = std::chrono::nanoseconds(1'000'000'000 / 70);
// A terminal sends a key's sequence in one piece, so an Esc with nothing after
// it for this long is the Esc key; a person does not notice the wait.
constexpr auto escape_wait = std::chrono::milliseconds(50);
// A terminal's cell on a desktop screen, in the screen's pixels: terminals
// seldom say, and a larger cell than most errs on the side of holding back.
constexpr int cell_screen_width = 10;
constexpr int cell_screen_height = 20;
// How long a host key's word stays on a terminal with no row to spare.
constexpr auto note_time = std::chrono::seconds(3);
// How long the status line first says how to quit and how to see the host
// keys, unless the person types the prefix, and so knows it, before.
constexpr auto first_hint_time = std::chrono::seconds(6);

// Whether the terminal says it takes 24-bit colour, as terminals that do set COLORTERM.
terminal::ColourDepth colour_depth() {
  const char* colours = std::getenv("COLORTERM");
  std::string_view value = colours ? colours : "";
  return value == "truecolor" || value == "24bit" ? terminal::ColourDepth::true_colour
                                                  : terminal::ColourDepth::xterm_256;
}

class TerminalDisplay final : public Display, Screen {
 public:
  TerminalDisplay(machine::Machine& pc, const DisplayOptions& options)
      : pc_(pc), options_(options), presenter_(pc, options, *this, TextFrames::as_characters), depth_(colour_depth()) {
    // Opened after the terminal: the audio library installs no signal
    // handlers over the terminal's, and its thread holds back the same signals.
    try {
      audio_ = SpeakerAudio::open(pc.speaker);
    } catch (const std::runtime_error&) {
      // The bell stands in for the speaker; the terminal needs no word about it.
    }
  }

  // The terminal's screen would swallow a line on standard error: the flash
  // guard's notice comes once the terminal is the user's again.
  ~TerminalDisplay() override {
    audio_.reset();
    terminal_.reset();
    SpeakerAudio::close_library();
    if (presenter_.flash_guard().held_once()) std::fprintf(stderr, "%s\n", guard_notice().c_str());
  }

  int run(const ProgramEnd& end) override;

 private:
  static std::string guard_notice() { return flash_guard_notice(terminal_host_key_name(HostAction::flash_guard)); }
  // The flash guard measures flashes by the picture's size as the terminal shows it.
  void tell_guard_shown_size() {
    terminal::PictureArea area = terminal::fit_picture(terminal_->size());
    presenter_.flash_guard().set_shown_size(area.columns * cell_screen_width, area.rows * cell_screen_height);
  }
  void show_status(const std::string& status) override { note(status); }
  void say(const std::string& line) override { note(line); }
  std::string take_screenshot() override { return write_screenshot(options_.program_name, pc_.video); }
  // A terminal's own keys make it full screen: it has no host key for it.
  void toggle_full_screen() override {}
  void set_muted(bool muted) override {
    if (audio_) audio_->set_muted(muted);
  }
  std::string host_key_name(HostAction action) const override { return terminal_host_key_name(action); }
  // Takes the host keys out of the keys typed and does what they ask; false for the quit key.
  bool take_host_keys(std::vector<machine::KeyPress>& keys);
  // Shows a line on the status line for a while.
  void note(std::string line) {
    note_ = std::move(line);
    note_until_ = Clock::now() + note_time;
  }
  // What the status line shows now; empty for nothing.
  std::string status_line(bool spare_row, Clock::time_point now) const {
    if (now < note_until_) return note_;
    // First, so that a narrow terminal cuts the program's name rather than the hint.
    if (now < first_hint_until_) return terminal_first_hint() + " — " + presenter_.controls().status();
    return spare_row ? presenter_.controls().status() : std::string();
  }
  // The person's mouse over the picture, or over text mode's cells.
  void move_mouse(const terminal::MouseReport& report, bool text);

  machine::Machine& pc_;
  const DisplayOptions options_;
  Presenter presenter_;
  terminal::ColourDepth depth_;
  bool prefix_typed_ = false;
  std::string note_;
  Clock::time_point note_until_;
  Clock::time_point first_hint_until_ = Clock::now() + first_hint_time;
  std::optional<terminal::Terminal> terminal_{std::in_place};
  // Without an audio device each tone rings the terminal's bell once.
  std::unique_ptr<SpeakerAudio> audio_;
};

int TerminalDisplay::run(const ProgramEnd& end) {
  terminal_->take_signals_on_this_thread();
  tell_guard_shown_size();
  // Text mode's cells go to the terminal as characters, any other mode as a picture.
  auto painter = std::make_unique<terminal::ScreenPainter>(terminal_->size(), depth_);
  auto text_painter = std::make_unique<terminal::TextPainter>(terminal_->size(), depth_);
  bool painting_text = false;
  terminal::KeyDecoder decoder;
  std::vector<machine::KeyPress> keys;
  std::vector<terminal::MouseReport> mouse_reports;
  std::string bytes;
  Clock::time_point next_paint = Clock::now();
  Clock::time_point escape_deadline;
  bool was_sounding = false;

  while (!end.requested()) {
    bytes.clear();
    if (terminal_->take_screen_lost()) {
      painter = std::make_unique<terminal::ScreenPainter>(terminal_->size(), depth_);
      text_painter = std::make_unique<terminal::TextPainter>(terminal_->size(), depth_);
      tell_guard_shown_size();
      next_paint = Clock::now();
    }
    bool sounding = pc_.speaker.frequency() != 0 && !presenter_.controls().muted();
    if (!audio_ && sounding && !was_sounding) bytes += '\a';
    was_sounding = sounding;
    Clock::time_point now = Clock::now();
    if (now >= next_paint) {
      presenter_.count_frames_scanned(now);
      if (presenter_.offer_frame(now).admitted) presenter_.show_admitted();
      const picture::Frame& shown = presenter_.shown_frame();
      if (shown.text() != painting_text) {
        // Each painter starts from a cleared screen.
        if (painting_text) text_painter->hide_cursor(bytes);
        painter = std::make_unique<terminal::ScreenPainter>(terminal_->size(), depth_);
        text_painter = std::make_unique<terminal::TextPainter>(terminal_->size(), depth_);
        painting_text = shown.text();
      }
      if (painting_text) {
        text_painter->paint(shown, status_line(text_painter->has_spare_row(), now), bytes);
      } else {
        painter->paint(presenter_.picture(), status_line(painter->has_spare_row(), now), bytes);
      }
      next_paint = now + paint_period;
    }
    if (!bytes.empty()) terminal_->write(bytes);
    // Only a program that uses the mouse takes it from the terminal's own selection.
    terminal_->report_mouse(pc_.mouse.in_use());

    Clock::time_point wake_at = decoder.waiting() ? std::min(next_paint, escape_deadline) : next_paint;
    if (terminal_->wait_for_input(wake_at)) {
      bytes.clear();
      if (!terminal_->read_input(bytes)) return display_lost_status;
      decoder.feed(bytes, keys);
      if (decoder.waiting()) escape_deadline = Clock::now() + escape_wait;
    } else if (decoder.waiting() && Clock::now() >= escape_deadline) {
      decoder.finish(keys);
    }
    if (!take_host_keys(keys)) return person_left_status;
    machine::type_keys(keys, pc_.keyboard);
    keys.clear();
    decoder.take_mouse_reports(mouse_reports);
    for (const terminal::MouseReport& report : mouse_reports) move_mouse(report, painting_text);
    mouse_reports.clear();
  }
  return 0;
}

bool TerminalDisplay::take_host_keys(std::vector<machine::KeyPress>& keys) {
  std::vector<machine::KeyPress> program_keys;
  for (const machine::KeyPress& key : keys) {
    bool prefix = !key.is_break && key.keystroke.character == terminal_prefix;
    if (!prefix_typed_) {
      if (prefix) {
        prefix_typed_ = true;
        first_hint_until_ = {};
        note(terminal_host_key_help());
      } else {
        program_keys.push_back(key);
      }
      continue;
    }
    prefix_typed_ = false;
    if (prefix) {
      program_keys.push_back(key);
      note_until_ = {};
      continue;
    }
    std::optional<HostAction> action = key.is_break ? std::nullopt : terminal_host_action(key.keystroke.character);
    // The keys' own key, and any that is no host key, shows them.
    if (!action) {
      note(terminal_host_key_help());
      continue;
    }
    if (!presenter_.do_host_action(*action)) return false;
  }
  keys = std::move(program_keys);
  return true;
}

void TerminalDisplay::move_mouse(const terminal::MouseReport& report, bool text) {
  terminal::TerminalSize size = terminal_->size();
  terminal::PictureArea area = text ? terminal::fit_text(size) : terminal::fit_picture(size);
  pc_.mouse.move_to(mouse_coordinate(report.column + 0.5, area.left, area.columns, machine::mouse_width),
                    mouse_coordinate(report.row + 0.5, area.top, area.rows, machine::mouse_height));
  if (report.button != terminal::MouseReport::Button::left && report.button != terminal::MouseReport::Button::right) return;
  machine::MouseButton button =
      report.button == terminal::MouseReport::Button::left ? machine::MouseButton::left : machine::MouseButton::right;
  if (report.pressed) {
    pc_.mouse.press(button);
  } else {
    pc_.mouse.release(button);
  }
}

}  // namespace

std::unique_ptr<Display> open_terminal_display(machine::Machine& pc, const DisplayOptions& options) {
  return std::make_unique<TerminalDisplay>(pc, options);
}

bool terminal_display_available() {
  const char* type = std::getenv("TERM");
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && !(type && std::string_view(type) == "dumb");
}

}  // namespace display
