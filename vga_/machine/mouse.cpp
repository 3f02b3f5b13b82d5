#include "machine/mouse.h"

#include <algorithm>

namespace machine {
namespace {

constexpr uint16_t moved = 0x01;
// Events a slow handler has not yet taken: past these, moves are merged into the last.
constexpr size_t kept_events = 64;

uint16_t button_bit(MouseButton button) { return static_cast<uint16_t>(1u << static_cast<int>(button)); }

// The condition of a button's press; its release is the next bit up.
uint16_t press_condition(MouseButton button) { return button == MouseButton::left ? 0x02 : 0x08; }

}  // namespace

void Mouse::move_to(int x, int y) {
  x = std::clamp(x, 0, mouse_width - 1);
  y = std::clamp(y, 0, mouse_height - 1);
  std::lock_guard lock(mutex_);
  int horizontal = x - person_.x;
  int vertical = 2 * (y - person_.y);
  if (horizontal == 0 && vertical == 0) return;
  person_ = {x, y};
  place_ = within_limits(person_);
  horizontal_mickeys_ += horizontal;
  vertical_mickeys_ += vertical;
  keep_event(moved, horizontal, vertical);
  show();
}

void Mouse::press(MouseButton button) { change_button(button, true); }

void Mouse::release(MouseButton button) { change_button(button, false); }

void Mouse::change_button(MouseButton button, bool down) {
  std::lock_guard lock(mutex_);
  uint16_t bit = button_bit(button);
  if (((buttons_ & bit) != 0) == down) return;
  buttons_ = static_cast<uint16_t>(down ? buttons_ | bit : buttons_ & ~bit);
  Record& record = (down ? presses_ : releases_)[static_cast<int>(button)];
  ++record.count;
  record.place = place_;
  keep_event(static_cast<uint16_t>(press_condition(button) << (down ? 0 : 1)), 0, 0);
}

void Mouse::reset() {
  std::lock_guard lock(mutex_);
  minimum_ = {0, 0};
  maximum_ = {mouse_width - 1, mouse_height - 1};
  place_ = {};
  hidden_ = 1;
  screen_mask_ = Pointer{}.screen_mask;
  cursor_mask_ = Pointer{}.cursor_mask;
  for (Record& record : presses_) record = {};
  for (Record& record : releases_) record = {};
  horizontal_mickeys_ = vertical_mickeys_ = 0;
  event_conditions_ = 0;
  events_.clear();
  set_mouse_events_waiting(false);
  show();
}

void Mouse::take_into_use() { in_use_.store(true, std::memory_order_relaxed); }

void Mouse::show_pointer() {
  std::lock_guard lock(mutex_);
  if (hidden_ > 0) --hidden_;
  show();
}

void Mouse::hide_pointer() {
  std::lock_guard lock(mutex_);
  ++hidden_;
  show();
}

Mouse::Status Mouse::status() const {
  std::lock_guard lock(mutex_);
  Place place = reported(place_);
  return {buttons_, static_cast<uint16_t>(place.x), static_cast<uint16_t>(place.y)};
}

void Mouse::set_position(int x, int y) {
  std::lock_guard lock(mutex_);
  place_ = within_limits({x, y});
  show();
}

void Mouse::set_horizontal_limits(int first, int second) {
  std::lock_guard lock(mutex_);
  minimum_.x = std::min(first, second);
  maximum_.x = std::max(first, second);
  place_ = within_limits(place_);
  show();
}

void Mouse::set_vertical_limits(int first, int second) {
  std::lock_guard lock(mutex_);
  minimum_.y = std::min(first, second);
  maximum_.y = std::max(first, second);
  place_ = within_limits(place_);
  show();
}

void Mouse::set_text_pointer(uint16_t screen_mask, uint16_t cursor_mask) {
  std::lock_guard lock(mutex_);
  screen_mask_ = screen_mask;
  cursor_mask_ = cursor_mask;
  show();
}

Mouse::ButtonCount Mouse::take_presses(MouseButton button) {
  std::lock_guard lock(mutex_);
  return take_count(presses_[static_cast<int>(button)]);
}

Mouse::ButtonCount Mouse::take_releases(MouseButton button) {
  std::lock_guard lock(mutex_);
  return take_count(releases_[static_cast<int>(button)]);
}

Mouse::Motion Mouse::take_motion() {
  std::lock_guard lock(mutex_);
  Motion motion{static_cast<int16_t>(horizontal_mickeys_), static_cast<int16_t>(vertical_mickeys_)};
  horizontal_mickeys_ = vertical_mickeys_ = 0;
  return motion;
}

void Mouse::set_event_conditions(uint16_t conditions) {
  std::lock_guard lock(mutex_);
  event_conditions_ = conditions;
  if (conditions == 0) {
    events_.clear();
    set_mouse_events_waiting(false);
  }
}

std::optional<MouseEvent> Mouse::take_event() {
  std::lock_guard lock(mutex_);
  if (events_.empty()) return std::nullopt;
  MouseEvent event = events_.front();
  events_.pop_front();
  set_mouse_events_waiting(!events_.empty());
  return event;
}

Mouse::ButtonCount Mouse::take_count(Record& record) {
  Place place = reported(record.place);
  ButtonCount taken{buttons_, record.count, static_cast<uint16_t>(place.x), static_cast<uint16_t>(place.y)};
  // The place of the last stays for the next ask.
  record.count = 0;
  return taken;
}

Mouse::Place Mouse::within_limits(Place place) const {
  return {std::clamp(place.x, minimum_.x, maximum_.x), std::clamp(place.y, minimum_.y, maximum_.y)};
}

Mouse::Place Mouse::reported(Place place) const {
  if (video_.mode() != text_mode) return place;
  return {place.x & ~7, place.y & ~7};
}

void Mouse::keep_event(uint16_t conditions, int horizontal_mickeys, int vertical_mickeys) {
  if ((conditions & event_conditions_) == 0) return;
  Place place = reported(place_);
  MouseEvent event{conditions, buttons_, static_cast<uint16_t>(place.x), static_cast<uint16_t>(place.y),
                   static_cast<int16_t>(horizontal_mickeys), static_cast<int16_t>(vertical_mickeys)};
  if (conditions == moved && events_.size() >= kept_events && events_.back().conditions == moved) {
    event.horizontal_mickeys = static_cast<int16_t>(events_.back().horizontal_mickeys + horizontal_mickeys);
    event.vertical_mickeys = static_cast<int16_t>(events_.back().vertical_mickeys + vertical_mickeys);
    events_.back() = event;
  } else {
    events_.push_back(event);
  }
  set_mouse_events_waiting(true);
  keyboard_.wake_waiter();
}

void Mouse::show() {
  video_.set_pointer({hidden_ == 0, static_cast<uint16_t>(std::clamp(place_.x, 0, 0x7FFF)),
                      static_cast<uint16_t>(std::clamp(place_.y, 0, 0xFFFF)), screen_mask_, cursor_mask_});
}

}  // namespace machine
