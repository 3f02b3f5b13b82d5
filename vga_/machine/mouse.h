#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#include "machine/keyboard.h"
#include "machine/mouse_button.h"
#include "machine/mouse_events.h"
#include "machine/vga.h"

namespace machine {

// The mouse driver's coordinates: 640 × 200 in mode 13h, as the drivers of
// the time counted its 320 columns, and in text mode, where each cell is 8 × 8.
inline constexpr int mouse_width = 640;
inline constexpr int mouse_height = 200;

// What the driver hands the program's event handler (INT 33h AX 0Ch) for one
// event: the conditions that came (bit 0 a move, 1 and 2 the left button
// pressed and released, 3 and 4 the right's), the buttons held (bit 0 the
// left, 1 the right), the pointer's place and the move's mickeys.
struct MouseEvent {
  uint16_t conditions = 0;
  uint16_t buttons = 0;
  uint16_t x = 0;
  uint16_t y = 0;
  int16_t horizontal_mickeys = 0;
  int16_t vertical_mickeys = 0;
};


// A two-button mouse and the part of its driver that runs on its interrupt:
// the pointer's place within the limits, the buttons, the counts of presses
// and releases, the motion in mickeys (8 to 8 dots across, 16 to 8 down), and
// the events kept for the program's handler. The displays and the key script
// move it to places in the driver's coordinates, as a person's pointer over
// the picture (from any thread); the driver's calls act on the program's
// thread. It shows the pointer through the video adapter, and wakes a program
// waiting for a key when an event waits for its handler.
class Mouse {
 public:
  Mouse(VideoAdapter& video, Keyboard& keyboard) : video_(video), keyboard_(keyboard) {}

  // The person's pointer is now at x, y (kept to the coordinates' range).
  void move_to(int x, int y);
  void press(MouseButton button);
  void release(MouseButton button);

  // The driver's reset (INT 33h AX 0): the pointer hidden in the middle of the
  // screen, the limits the whole screen, the counts 0, no events for a handler,
  // the text pointer's masks the first ones. The driver starts so, as when it loaded.
  void reset();
  // The program has called the driver: it uses the mouse from now on.
  void take_into_use();
  bool in_use() const { return in_use_.load(std::memory_order_relaxed); }
  // Show and hide count: the pointer shows once there have been as many shows as hides and one more.
  void show_pointer();
  void hide_pointer();

  struct Status {
    uint16_t buttons = 0;
    uint16_t x = 0;
    uint16_t y = 0;
  };
  // In text mode the places are those of the cells' top left corners, multiples of 8.
  Status status() const;
  // Within the limits, as every place the driver keeps.
  void set_position(int x, int y);
  void set_horizontal_limits(int first, int second);
  void set_vertical_limits(int first, int second);
  // The text pointer (INT 33h AX 0Ah): the cell under it ANDed with the screen mask, XORed with the cursor mask.
  void set_text_pointer(uint16_t screen_mask, uint16_t cursor_mask);

  // The presses or releases of a button since the last ask, and the place of the last of them.
  struct ButtonCount {
    uint16_t buttons = 0;
    uint16_t count = 0;
    uint16_t x = 0;
    uint16_t y = 0;
  };
  ButtonCount take_presses(MouseButton button);
  ButtonCount take_releases(MouseButton button);

  struct Motion {
    int16_t horizontal = 0;
    int16_t vertical = 0;
  };
  // The mickeys moved since the last ask.
  Motion take_motion();

  // Events of these conditions are kept for the program's handler; 0 for none.
  void set_event_conditions(uint16_t conditions);
  std::optional<MouseEvent> take_event();

 private:
  struct Place {
    int x = mouse_width / 2;
    int y = mouse_height / 2;
  };
  struct Record {
    uint16_t count = 0;
    Place place;
  };

  // With the mutex held, each of them.
  Place within_limits(Place place) const;
  Place reported(Place place) const;
  ButtonCount take_count(Record& record);
  void keep_event(uint16_t conditions, int horizontal_mickeys, int vertical_mickeys);
  void show();
  void change_button(MouseButton button, bool down);

  VideoAdapter& video_;
  Keyboard& keyboard_;
  mutable std::mutex mutex_;
  std::atomic<bool> in_use_{false};
  // Where the person's pointer is, and where the driver's is.
  Place person_;
  Place place_;
  Place minimum_{0, 0};
  Place maximum_{mouse_width - 1, mouse_height - 1};
  int hidden_ = 1;
  uint16_t screen_mask_ = Pointer{}.screen_mask;
  uint16_t cursor_mask_ = Pointer{}.cursor_mask;
  uint16_t buttons_ = 0;
  Record presses_[2];
  Record releases_[2];
  int horizontal_mickeys_ = 0;
  int vertical_mickeys_ = 0;
  uint16_t event_conditions_ = 0;
  std::deque<MouseEvent> events_;
};

}  // namespace machine
