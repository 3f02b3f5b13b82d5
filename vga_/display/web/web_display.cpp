#include "display/web/web_display.h"

#include <emscripten.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "display/host_controls.h"
#include "display/key_presses.h"
#include "display/mouse_place.h"
#include "display/presenter.h"
#include "display/sharp_scaler.h"
#include "display/web/web_keys.h"
#include "machine/code_page_437.h"
#include "machine/machine.h"
#include "picture/frame.h"
#include "picture/shot.h"

namespace display {
namespace {

// What the page's script does with what the display hands it, on the page's thread.
EM_JS(void, show_picture,
      (const uint32_t* pixels, int left, int top, int width, int height, int first_row, int end_row), {
  Module.showPicture(pixels, left, top, width, height, first_row, end_row);
});
EM_JS(void, clear_canvas, (), { Module.clearCanvas(); });
EM_JS(void, toggle_page_full_screen, (), { Module.toggleFullScreen(); });
EM_JS(void, show_page_status, (const char* status), { document.title = UTF8ToString(status); });
EM_JS(void, show_page_pointer, (bool shown), { Module.showPagePointer(shown); });
EM_JS(void, play_speaker_change, (double when_ms, int frequency), { Module.playSpeakerChange(when_ms, frequency); });
EM_JS(void, offer_download, (const uint8_t* bytes, int size, const char* name), {
  Module.offerDownload(HEAPU8.slice(bytes, bytes + size), UTF8ToString(name));
});

using picture::Frame;
using picture::RgbPicture;

// The bits the page's script sends with a key: the modifiers held (Alt either
// one, left Alt the left one alone), and whether the key repeats.
constexpr int shift_bit = 1;
constexpr int ctrl_bit = 2;
constexpr int left_alt_bit = 4;
constexpr int num_lock_bit = 8;
constexpr int caps_lock_bit = 16;
constexpr int alt_bit = 32;
constexpr int repeat_bit = 64;

// The buttons held, as the page's pointer events give them.
constexpr int left_button_bit = 1;
constexpr int right_button_bit = 2;

// After this many animation frames without a change the page stops asking for
// frames, and main's thread wakes them once the screen or the speaker changes,
// looking every wake_check: a still screen costs the page next to nothing.
constexpr int still_frames_before_sleep = 15;
constexpr auto wake_check = std::chrono::milliseconds(8);

// A time on the page's performance clock.
double milliseconds_of(std::chrono::steady_clock::time_point time) {
  return std::chrono::duration<double, std::milli>(time.time_since_epoch()).count();
}

// The rows where two pictures of one size differ, as the first and one past the last.
std::pair<int, int> changed_rows(const RgbPicture& before, const RgbPicture& after) {
  int width = after.width();
  auto same = [&](int row) {
    return std::equal(&before[size_t(row) * width], &before[size_t(row) * width] + width, &after[size_t(row) * width]);
  };
  int first = 0, end = after.height();
  while (first < end && same(first)) ++first;
  while (end > first && same(end - 1)) --end;
  return {first, end};
}

// A canvas takes bytes red, green, blue, alpha: 0xAABBGGRR on this little-endian machine.
constexpr uint32_t canvas_pixel(uint32_t rgb) {
  return 0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
}

class WebDisplay final : public Display, Screen {
 public:
  WebDisplay(machine::Machine& pc, const DisplayOptions& options);
  ~WebDisplay() override;
  // The page's thread shows the machine; this one, main's, waits for the
  // program's end and wakes the page's frames when they sleep.
  int run(const ProgramEnd& end) override;

  // On the page's thread, at each animation frame: the canvas's size in device
  // pixels. False when the screen has been still for a while and the page may
  // stop asking for frames until Module.wakeFrames.
  bool refresh(int width, int height);
  // code is the key's place as KeyboardEvent.code names it, key_text the
  // character it types in the host's layout or empty; alt is either Alt, which
  // the host keys take, where modifiers.alt is the left one.
  void key_down(std::string_view code, machine::Modifiers modifiers, bool alt, bool repeat, std::string_view key_text);
  void key_up(std::string_view code);
  // The person's pointer at a point of the canvas, in device pixels, with the
  // buttons held (the page's bits).
  void mouse_at(double x, double y, int buttons);

 private:
  void show_status(const std::string& status) override { show_page_status(status.c_str()); }
  void say(const std::string& line) override {
    if (!line.empty()) std::fprintf(stderr, "%s\n", line.c_str());
  }
  // Offers the page a PNG of what the screen shows now, as picshow-1.png,
  // picshow-2.png… to download.
  std::string take_screenshot() override;
  void toggle_full_screen() override { toggle_page_full_screen(); }
  void set_muted(bool muted) override;
  std::string host_key_name(HostAction action) const override { return window_host_key_name(action); }
  // Lays the picture out on a canvas of this size, at the picture's own size.
  void lay_out(int width, int height);
  // Whether the machine shows something else than the page's frames last showed, as they sleep.
  bool changed_while_asleep();
  // Whether the captured frame differs from the shown one in the blink of its characters or cursor alone.
  bool blinked_alone(const Frame& captured, const Frame& shown);
  // Puts the shown picture on the canvas, the admitted frame first taking its
  // place when changed: the rows that changed, or all after a new layout.
  void draw(int width, int height, bool changed);

  machine::Machine& pc_;
  const DisplayOptions options_;
  KeyPresses keys_;
  int screenshots_ = 0;
  Presenter presenter_;
  // The page's title says what the host keys changed; set at the page's first frame.
  bool status_shown_ = false;
  // The quit key was pressed: the run ends as when a person leaves.
  std::atomic<bool> person_left_{false};
  SharpScaler scaler_;
  int width_ = 0;
  int height_ = 0;
  PictureArea area_;
  std::vector<uint32_t> pixels_;
  // The captured frame with the shown one's blink, to tell a blink from a change.
  std::unique_ptr<Frame> unblinked_ = std::make_unique<Frame>();
  bool must_draw_ = true;
  // The page's own pointer is hidden while the program's stands for it.
  bool page_pointer_shown_ = true;
  int mouse_buttons_ = 0;
  // A changed picture went to the canvas at the last frame; it is on the screen by this one.
  bool changed_picture_put_ = false;
  int still_frames_ = 0;
  // Set by the page's thread as its frames stop, with a copy of what the last
  // one showed for main's thread to hold the machine against.
  std::mutex asleep_mutex_;
  bool frames_asleep_ = false;
  std::unique_ptr<Frame> shown_asleep_ = std::make_unique<Frame>();
  // Main's thread's own copy of the screen, to see it change while the frames sleep.
  std::unique_ptr<Frame> polled_ = std::make_unique<Frame>();
  // Why the page's thread could not write the latency log, for run to throw.
  std::mutex latency_failure_mutex_;
  std::string latency_failure_;
};

// The display the page's thread reaches through the functions below, while it is open.
std::mutex open_display_mutex;
WebDisplay* open_display = nullptr;

WebDisplay::WebDisplay(machine::Machine& pc, const DisplayOptions& options)
    : pc_(pc), options_(options), presenter_(pc, options, *this, TextFrames::as_pictures) {
  pc_.speaker.keep_changes();
  std::lock_guard lock(open_display_mutex);
  open_display = this;
}

WebDisplay::~WebDisplay() {
  {
    std::lock_guard lock(open_display_mutex);
    open_display = nullptr;
  }
  // The speaker's changes since the page's last frame, such as the end of a
  // beep the program ended on, go to the page before the run's end does.
  for (const machine::SpeakerChange& change : pc_.speaker.take_changes()) {
    MAIN_THREAD_ASYNC_EM_ASM({ Module.playSpeakerChange($0, $1); }, milliseconds_of(change.when), change.frequency);
  }
}

int WebDisplay::run(const ProgramEnd& end) {
  while (!end.requested()) {
    std::this_thread::sleep_for(wake_check);
    {
      std::lock_guard lock(latency_failure_mutex_);
      if (!latency_failure_.empty()) throw LatencyLogError(latency_failure_);
    }
    if (person_left_.load()) return person_left_status;
    if (changed_while_asleep()) MAIN_THREAD_ASYNC_EM_ASM({ Module.wakeFrames(); });
  }
  return person_left_status;
}

bool WebDisplay::changed_while_asleep() {
  {
    std::lock_guard lock(asleep_mutex_);
    if (!frames_asleep_) return false;
  }
  // The monitor scans on while the frames sleep: a character or the cursor may blink.
  presenter_.count_frames_scanned(std::chrono::steady_clock::now());
  picture::capture_frame(pc_.video, *polled_);
  std::lock_guard lock(asleep_mutex_);
  if (!frames_asleep_) return false;
  if (*polled_ == *shown_asleep_ && !pc_.speaker.changes_waiting()) return false;
  frames_asleep_ = false;
  return true;
}

void WebDisplay::lay_out(int width, int height) {
  width_ = width;
  height_ = height;
  // Either picture fills a VGA monitor's 4:3; square pixels keep the picture's own shape.
  bool square = options_.square_pixels;
  const RgbPicture& shown = presenter_.picture();
  area_ = fit_picture(width, height, square ? shown.width() : 4, square ? shown.height() : 3);
  scaler_.set_size(shown.width(), shown.height(), area_.width, area_.height);
  presenter_.flash_guard().set_shown_size(area_.width, area_.height);
  pixels_.assign(size_t(area_.width) * area_.height, 0);
  clear_canvas();
  must_draw_ = true;
}

bool WebDisplay::refresh(int width, int height) {
  {
    std::lock_guard lock(asleep_mutex_);
    frames_asleep_ = false;
  }
  if (changed_picture_put_) {
    try {
      presenter_.changed_picture_presented();
    } catch (const LatencyLogError& error) {
      presenter_.close_latency_log();
      std::lock_guard lock(latency_failure_mutex_);
      latency_failure_ = error.what();
    }
  }
  changed_picture_put_ = false;
  if (!status_shown_) {
    show_status(presenter_.controls().status());
    status_shown_ = true;
  }
  for (const machine::SpeakerChange& change : pc_.speaker.take_changes()) {
    if (!presenter_.controls().muted()) play_speaker_change(milliseconds_of(change.when), change.frequency);
  }
  if (width != width_ || height != height_) lay_out(width, height);
  if (bool shown = !pc_.mouse.in_use(); shown != page_pointer_shown_) {
    show_page_pointer(shown);
    page_pointer_shown_ = shown;
  }
  std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
  presenter_.count_frames_scanned(now);
  // A frame held back whole or in part is offered again.
  bool holding = presenter_.flash_guard().holding();
  FrameOffer offer = presenter_.offer_frame(now);
  // A screen that only blinks counts as still: the frames sleep between its
  // blinks, and main's thread wakes them for each.
  bool still = !holding && (!offer.offered || blinked_alone(presenter_.captured_frame(), presenter_.shown_frame()));
  still_frames_ = still && !must_draw_ ? still_frames_ + 1 : 0;
  // A frame held back leaves the one shown, and the frames go on to offer the newest.
  if (offer.admitted || must_draw_) draw(width, height, offer.admitted);
  if (still_frames_ < still_frames_before_sleep) return true;
  std::lock_guard lock(asleep_mutex_);
  *shown_asleep_ = presenter_.shown_frame();
  frames_asleep_ = true;
  return false;
}

bool WebDisplay::blinked_alone(const Frame& captured, const Frame& shown) {
  *unblinked_ = captured;
  unblinked_->blinking_characters_shown = shown.blinking_characters_shown;
  unblinked_->cursor_shown = shown.cursor_shown;
  return *unblinked_ == shown;
}

void WebDisplay::draw(int width, int height, bool changed) {
  // The rows of the scaled picture to put on the canvas: those that show a change, or all of them.
  Span rows;
  if (changed) {
    presenter_.show_admitted();
    const RgbPicture& shown = presenter_.picture();
    const RgbPicture& previous = presenter_.previous_picture();
    if (shown.width() != previous.width() || shown.height() != previous.height()) {
      // A switch between text mode's picture and mode 13h's.
      lay_out(width, height);
    } else {
      auto [first, end] = changed_rows(previous, shown);
      rows = scaler_.rows_showing({first, end});
    }
  }
  if (must_draw_) rows = {0, area_.height};
  must_draw_ = false;
  changed_picture_put_ = changed;
  if (pixels_.empty() || rows.empty()) return;
  scaler_.scale(presenter_.picture(), pixels_.data(), area_.width, rows);
  uint32_t* end = pixels_.data() + size_t(rows.end) * area_.width;
  for (uint32_t* pixel = pixels_.data() + size_t(rows.first) * area_.width; pixel != end; ++pixel) {
    *pixel = canvas_pixel(*pixel);
  }
  show_picture(pixels_.data(), area_.left, area_.top, area_.width, area_.height, rows.first, rows.end);
}

void WebDisplay::key_down(std::string_view code, machine::Modifiers modifiers, bool alt, bool repeat,
                          std::string_view key_text) {
  std::optional<machine::PcKey> key = pc_key_at(code);
  // Ctrl and Alt with a letter want the layout's letter, or for a layout
  // without Latin letters the one at the key's place (KeyA…KeyZ).
  std::optional<char> letter;
  if (key_text.size() == 1 && std::isalpha(static_cast<unsigned char>(key_text[0]))) {
    letter = static_cast<char>(std::tolower(static_cast<unsigned char>(key_text[0])));
  } else if (code.size() == 4 && code.starts_with("Key")) {
    letter = static_cast<char>(std::tolower(static_cast<unsigned char>(code[3])));
  }
  KeyRoute route = route_key_down(key, modifiers.ctrl, alt, modifiers.shift, keys_.key_down(key, modifiers, letter));
  if (route.drops_text()) keys_.drop_text();
  if (!presenter_.take_key(route, repeat)) person_left_.store(true);
  if (route.use == KeyUse::host_action) return;
  for (machine::Keystroke typed : keys_.text(key_text)) presenter_.type(typed);
}

void WebDisplay::set_muted(bool muted) {
  // The speaker falls silent, or sounds on from here as the program left it.
  play_speaker_change(milliseconds_of(std::chrono::steady_clock::now()), muted ? 0 : pc_.speaker.frequency());
}

void WebDisplay::key_up(std::string_view code) {
  if (pc_key_at(code) != machine::PcKey::left_alt) return;
  if (std::optional<machine::Keystroke> keystroke = keys_.left_alt_up()) presenter_.type(*keystroke);
}

void WebDisplay::mouse_at(double x, double y, int buttons) {
  pc_.mouse.move_to(mouse_coordinate(x, area_.left, area_.width, machine::mouse_width),
                    mouse_coordinate(y, area_.top, area_.height, machine::mouse_height));
  // A second button pressed while one is held comes as a move: the bits tell each change.
  for (auto [bit, button] : {std::pair{left_button_bit, machine::MouseButton::left},
                             std::pair{right_button_bit, machine::MouseButton::right}}) {
    if ((buttons & bit) == (mouse_buttons_ & bit)) continue;
    if (buttons & bit) {
      pc_.mouse.press(button);
    } else {
      pc_.mouse.release(button);
    }
  }
  mouse_buttons_ = buttons;
}

std::string WebDisplay::take_screenshot() {
  std::vector<uint8_t> png = picture::encode_shot(pc_.video);
  std::string name = options_.program_name + "-" + std::to_string(++screenshots_) + ".png";
  offer_download(png.data(), static_cast<int>(png.size()), name.c_str());
  return "screenshot: " + name;
}

// A key's text is one character, or a name such as "Shift" or "Dead" that types none.
bool one_character(std::string_view utf8) {
  return !utf8.empty() && machine::first_utf8_character(utf8).length == utf8.size();
}

}  // namespace

std::unique_ptr<Display> open_web_display(machine::Machine& pc, const DisplayOptions& options) {
  return std::make_unique<WebDisplay>(pc, options);
}

}  // namespace display

// What the page's script calls, on the page's thread. Each does nothing once
// the display has closed, or while it closes.
extern "C" {

// False when the page may stop asking for frames until Module.wakeFrames.
EMSCRIPTEN_KEEPALIVE int web_display_refresh(int width, int height) {
  std::unique_lock lock(display::open_display_mutex, std::try_to_lock);
  return !lock || !display::open_display || display::open_display->refresh(width, height);
}

EMSCRIPTEN_KEEPALIVE void web_display_key_down(const char* code, const char* key_text, int bits) {
  std::unique_lock lock(display::open_display_mutex, std::try_to_lock);
  if (!lock || !display::open_display) return;
  machine::Modifiers held{.shift = (bits & display::shift_bit) != 0,
                          .ctrl = (bits & display::ctrl_bit) != 0,
                          .alt = (bits & display::left_alt_bit) != 0,
                          .num_lock = (bits & display::num_lock_bit) != 0,
                          .caps_lock = (bits & display::caps_lock_bit) != 0};
  std::string_view text = display::one_character(key_text) ? std::string_view(key_text) : std::string_view();
  display::open_display->key_down(code, held, (bits & display::alt_bit) != 0, (bits & display::repeat_bit) != 0, text);
}

EMSCRIPTEN_KEEPALIVE void web_display_key_up(const char* code) {
  std::unique_lock lock(display::open_display_mutex, std::try_to_lock);
  if (lock && display::open_display) display::open_display->key_up(code);
}

EMSCRIPTEN_KEEPALIVE void web_display_mouse(double x, double y, int buttons) {
  std::unique_lock lock(display::open_display_mutex, std::try_to_lock);
  if (lock && display::open_display) display::open_display->mouse_at(x, y, buttons);
}

}  // extern "C"
