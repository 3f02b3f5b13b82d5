#include "display/window/window_display.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "display/host_controls.h"
#include "display/picture_changes.h"
#include "display/presenter.h"
#include "display/screenshot.h"
#include "display/sharp_scaler.h"
#include "display/sound/speaker_audio.h"
#include "display/window/key_mapping.h"
#include "display/window/x11_connection.h"
#include "display/mouse_place.h"
#include "machine/machine.h"
#include "picture/frame.h"

namespace display {
namespace {

using picture::picture_height;
using picture::picture_width;

// While the program waits for a key with nothing left to show, the window
// waits for events instead, looking at the machine again at least this often.
constexpr int idle_wait_ms = 500;
constexpr auto wake_delay = std::chrono::milliseconds(1);

bool is_set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

std::runtime_error sdl_failure(const std::string& what) { return std::runtime_error(what + ": " + SDL_GetError()); }

class WindowDisplay final : public Display, Screen {
 public:
  WindowDisplay(machine::Machine& pc, const DisplayOptions& options);
  ~WindowDisplay() override;
  int run(const ProgramEnd& end) override;

 private:
  // False once the person has closed the window or pressed the quit key.
  bool handle(const SDL_Event& event);
  bool handle_key_down(const SDL_KeyboardEvent& press);
  void show_status(const std::string& status) override { SDL_SetWindowTitle(window_, status.c_str()); }
  void say(const std::string& line) override {
    if (!line.empty()) std::fprintf(stderr, "%s\n", line.c_str());
  }
  std::string take_screenshot() override { return write_screenshot(options_.program_name, pc_.video); }
  void toggle_full_screen() override;
  void set_muted(bool muted) override {
    if (audio_) audio_->set_muted(muted);
  }
  std::string host_key_name(HostAction action) const override { return window_host_key_name(action); }
  // Shows the machine's state if it changed since the last refresh or the window needs drawing.
  void refresh(std::chrono::steady_clock::time_point now);
  // Takes the window's surface anew after its size changed, and lays the picture out on it.
  void lay_out();
  // The person's pointer at a point of the window, over the picture's area.
  void move_mouse(int x, int y);
  void press_mouse(const SDL_MouseButtonEvent& press);
  // The window system's pointer is hidden while the program's stands for it, and in full screen.
  void show_host_pointer();

  machine::Machine& pc_;
  const DisplayOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  // Drawn on when the window's surface is not 32-bit 0xRRGGBB, then converted.
  SDL_Surface* staging_ = nullptr;
  std::unique_ptr<SpeakerAudio> audio_;
  Presenter presenter_;
  KeyMapping keys_;
  SharpScaler scaler_;
  PictureArea area_;
  std::vector<PictureChange> changes_;
  std::vector<SDL_Rect> rectangles_;
  // The whole window, bars and all, is drawn and presented at the next refresh.
  bool must_draw_ = true;
  // The program waits for a key and all it drew is shown: nothing changes
  // before an event comes.
  bool idle_ = false;
  bool host_pointer_shown_ = true;
};

// The size the window opens at: the largest whole multiple of the picture
// (320 × 240 at 4:3) that leaves a tenth of the screen free around it.
void starting_size(int aspect_width, int aspect_height, int& width, int& height) {
  SDL_Rect usable{0, 0, 1280, 960};
  SDL_GetDisplayUsableBounds(0, &usable);
  int base_height = picture_width * aspect_height / aspect_width;
  int times = std::max(1, std::min(usable.w * 9 / 10 / picture_width, usable.h * 9 / 10 / base_height));
  width = picture_width * times;
  height = base_height * times;
}

WindowDisplay::WindowDisplay(machine::Machine& pc, const DisplayOptions& options)
    : pc_(pc), options_(options), presenter_(pc, options, *this, TextFrames::as_pictures) {
  // Ctrl+C in the terminal that started the program keeps its usual meaning.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (is_set("SDL_VIDEODRIVER")) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      std::runtime_error failure =
          sdl_failure(std::string("SDL_VIDEODRIVER=") + std::getenv("SDL_VIDEODRIVER") + " does not open");
      SDL_Quit();
      throw failure;
    }
  } else {
    if (!graphical_session()) {
      throw std::runtime_error("no graphical session (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    }
    // Only the session's own window system: the library would otherwise fall
    // back on others, which complain on standard error or show nothing.
    const char* system = is_set("DISPLAY") ? "DISPLAY" : "WAYLAND_DISPLAY";
    SDL_SetHint(SDL_HINT_VIDEODRIVER, is_set("DISPLAY") ? "x11" : "wayland");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      std::runtime_error failure(std::string("no window system answers at ") + system + "=" + std::getenv(system) +
                                 " (" + SDL_GetError() + ")");
      SDL_Quit();
      throw failure;
    }
  }
  std::string driver = SDL_GetCurrentVideoDriver();
  // X11's own shared-memory images cost a tenth of the library's OpenGL path
  // through a software rasteriser; the other window systems have only the latter.
  if (driver == "x11") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");

  int aspect_width = options.square_pixels ? 8 : 4;
  int aspect_height = options.square_pixels ? 5 : 3;
  int width = 0, height = 0;
  starting_size(aspect_width, aspect_height, width, height);
  window_ = SDL_CreateWindow(presenter_.controls().status().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                             SDL_WINDOW_RESIZABLE);
  if (!window_) {
    std::runtime_error failure = sdl_failure("cannot create a window");
    SDL_Quit();
    throw failure;
  }
  SDL_SetWindowMinimumSize(window_, picture_width, picture_height);
  lay_out();
  if (!surface_) {
    std::runtime_error failure = sdl_failure("cannot draw in the window");
    SDL_DestroyWindow(window_);
    SDL_Quit();
    throw failure;
  }
  SDL_StartTextInput();
  audio_ = SpeakerAudio::open_or_warn(pc.speaker);
}

WindowDisplay::~WindowDisplay() {
  audio_.reset();
  if (staging_) SDL_FreeSurface(staging_);
  SDL_DestroyWindow(window_);
  SpeakerAudio::close_library();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The run beside the window, for the end of the window system's connection.
const ProgramEnd* running_beside = nullptr;

void window_system_lost(const char* display_name) {
  running_beside->display_lost(std::string("window: the connection to the X server at ") + display_name +
                               " broke; the run ends");
}

int WindowDisplay::run(const ProgramEnd& end) {
  running_beside = &end;
  if (std::string_view(SDL_GetCurrentVideoDriver()) == "x11") on_x11_connection_lost(window_system_lost);
  using Clock = std::chrono::steady_clock;
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1 / refresh_rate));
  Clock::time_point next_refresh = Clock::now();
  SDL_Event event;
  while (!end.requested()) {
    // The events first, so that refreshes slower than the refresh rate (a slow
    // machine, a sanitizer build) never hold up the keys or the close.
    while (SDL_PollEvent(&event)) {
      if (!handle(event)) return person_left_status;
    }
    Clock::time_point now = Clock::now();
    if (now >= next_refresh) {
      refresh(now);
      next_refresh += period;
      // After a stall, refresh on from now rather than catch up.
      if (next_refresh <= now) next_refresh = now + period;
      continue;
    }
    // Sleeps in the window system's wait until the next refresh or the next event.
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(next_refresh - now);
    int wait_ms = idle_ ? idle_wait_ms : static_cast<int>(wait.count());
    if (!SDL_WaitEventTimeout(&event, wait_ms)) continue;
    if (!handle(event)) return person_left_status;
    // A key that ends the wait has the program drawing at once: look soon rather than a refresh later.
    if (idle_) {
      idle_ = false;
      next_refresh = Clock::now() + wake_delay;
    }
  }
  return person_left_status;
}

bool WindowDisplay::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      return false;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          return false;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          lay_out();
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          must_draw_ = true;
          break;
      }
      break;
    case SDL_KEYDOWN:
      return handle_key_down(event.key);
    case SDL_KEYUP:
      if (std::optional<machine::Keystroke> keystroke = keys_.key_up(event.key.keysym)) presenter_.type(*keystroke);
      break;
    case SDL_TEXTINPUT:
      for (machine::Keystroke keystroke : keys_.text(event.text.text)) presenter_.type(keystroke);
      break;
    case SDL_MOUSEMOTION:
      move_mouse(event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      press_mouse(event.button);
      break;
  }
  return true;
}

void WindowDisplay::move_mouse(int x, int y) {
  pc_.mouse.move_to(mouse_coordinate(x + 0.5, area_.left, area_.width, machine::mouse_width),
                    mouse_coordinate(y + 0.5, area_.top, area_.height, machine::mouse_height));
}

void WindowDisplay::press_mouse(const SDL_MouseButtonEvent& press) {
  move_mouse(press.x, press.y);
  // The middle button is none of a two-button mouse's.
  if (press.button != SDL_BUTTON_LEFT && press.button != SDL_BUTTON_RIGHT) return;
  machine::MouseButton button = press.button == SDL_BUTTON_LEFT ? machine::MouseButton::left : machine::MouseButton::right;
  if (press.state == SDL_PRESSED) {
    pc_.mouse.press(button);
  } else {
    pc_.mouse.release(button);
  }
}

void WindowDisplay::show_host_pointer() {
  bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  bool shown = !full && !pc_.mouse.in_use();
  if (shown == host_pointer_shown_) return;
  SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
  host_pointer_shown_ = shown;
}

bool WindowDisplay::handle_key_down(const SDL_KeyboardEvent& press) {
  const SDL_Keysym& key = press.keysym;
  std::optional<machine::Keystroke> keystroke = keys_.key_down(key);
  KeyRoute route = route_key_down(pc_key_at(key.scancode), (key.mod & KMOD_CTRL) != 0, (key.mod & KMOD_ALT) != 0,
                                  (key.mod & KMOD_SHIFT) != 0, keystroke);
  if (route.drops_text()) keys_.drop_text();
  return presenter_.take_key(route, press.repeat);
}

void WindowDisplay::refresh(std::chrono::steady_clock::time_point now) {
  show_host_pointer();
  presenter_.count_frames_scanned(now);
  // Asked first: a program that waited before the snapshot has drawn all it will before the next key.
  bool program_waits = pc_.keyboard.reader_waiting();
  FrameOffer offer = presenter_.offer_frame(now);
  // Text mode's cursor and characters blink as the frames go by, so only mode
  // 13h's picture stays as it is; a recording takes every refresh's frame, and
  // a frame the flash guard holds back is offered again at the next refresh.
  idle_ = program_waits && !offer.offered && !must_draw_ && !presenter_.shown_frame().text() &&
          !options_.recorder->recording();
  // A frame held back stays on screen; the next refresh offers the newest.
  bool changed = offer.admitted;
  if (!changed && !must_draw_) return;
  if (changed) {
    presenter_.show_admitted();
    const picture::RgbPicture& shown = presenter_.picture();
    const picture::RgbPicture& previous = presenter_.previous_picture();
    find_changes(previous, shown, changes_);
    // A switch between text mode's picture and mode 13h's.
    if (shown.width() != previous.width() || shown.height() != previous.height()) lay_out();
  }
  const picture::RgbPicture& shown = presenter_.picture();
  if (must_draw_) changes_.assign(1, {{0, shown.height()}, {0, shown.width()}});
  // What changed is drawn and handed to the window system again, and no more.
  SDL_Surface* target = staging_ ? staging_ : surface_;
  rectangles_.clear();
  if (area_.width > 0 && area_.height > 0) {
    if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
    auto* pixels = static_cast<uint8_t*>(target->pixels) + size_t(area_.top) * target->pitch + size_t(area_.left) * 4;
    for (const PictureChange& change : changes_) {
      Span rows = scaler_.rows_showing(change.rows);
      Span columns = scaler_.columns_showing(change.columns);
      scaler_.scale(shown, reinterpret_cast<uint32_t*>(pixels), target->pitch / 4, rows);
      rectangles_.push_back({area_.left + columns.first, area_.top + rows.first, columns.end - columns.first,
                             rows.end - rows.first});
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  }
  if (must_draw_) {
    if (staging_) SDL_BlitSurface(staging_, nullptr, surface_, nullptr);
    SDL_UpdateWindowSurface(window_);
  } else if (!rectangles_.empty()) {
    if (staging_) {
      for (SDL_Rect rectangle : rectangles_) SDL_BlitSurface(staging_, &rectangle, surface_, &rectangle);
    }
    SDL_UpdateWindowSurfaceRects(window_, rectangles_.data(), static_cast<int>(rectangles_.size()));
  }
  if (changed) presenter_.changed_picture_presented();
  must_draw_ = false;
}

void WindowDisplay::lay_out() {
  surface_ = SDL_GetWindowSurface(window_);
  if (!surface_) return;
  if (staging_) SDL_FreeSurface(staging_);
  staging_ = nullptr;
  if (surface_->format->format != SDL_PIXELFORMAT_XRGB8888) {
    staging_ = SDL_CreateRGBSurfaceWithFormat(0, surface_->w, surface_->h, 32, SDL_PIXELFORMAT_XRGB8888);
  }
  SDL_Surface* target = staging_ ? staging_ : surface_;
  SDL_FillRect(target, nullptr, 0);
  // Either picture fills a VGA monitor's 4:3; square pixels keep the picture's own shape.
  bool square = options_.square_pixels;
  const picture::RgbPicture& shown = presenter_.picture();
  area_ = fit_picture(surface_->w, surface_->h, square ? shown.width() : 4, square ? shown.height() : 3);
  scaler_.set_size(shown.width(), shown.height(), area_.width, area_.height);
  presenter_.flash_guard().set_shown_size(area_.width, area_.height);
  must_draw_ = true;
}

void WindowDisplay::toggle_full_screen() {
  bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  // The pointer would only hide part of a full-screen picture.
  show_host_pointer();
}

}  // namespace
}  // namespace display

display::Display* vga_open_window_display(machine::Machine& pc, const display::DisplayOptions& options) {
  return new display::WindowDisplay(pc, options);
}
