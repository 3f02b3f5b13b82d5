#include "machine/keyboard.h"

namespace machine {

bool Keyboard::type(Keystroke keystroke) {
  last_scan_.store(keystroke.scan, std::memory_order_relaxed);
  new_scan_.store(true, std::memory_order_relaxed);
  {
    std::lock_guard lock(mutex_);
    if (count_ == capacity) return false;
    entries_[(first_ + count_) % capacity] = keystroke;
    ++count_;
  }
  typed_.notify_all();
  return true;
}

void Keyboard::press_break() {
  {
    std::lock_guard lock(mutex_);
    break_pressed_ = true;
  }
  typed_.notify_all();
}

std::optional<Keystroke> Keyboard::peek() const {
  std::lock_guard lock(mutex_);
  if (count_ == 0) return std::nullopt;
  return entries_[first_];
}

std::optional<Keystroke> Keyboard::take() {
  std::lock_guard lock(mutex_);
  if (count_ == 0) return std::nullopt;
  return take_first();
}

std::optional<Keystroke> Keyboard::wait_and_take(bool break_wakes) {
  std::unique_lock lock(mutex_);
  reader_blocked_ = true;
  typed_.wait(lock, [this, break_wakes] { return count_ > 0 || woken_ || (break_wakes && break_pressed_); });
  reader_blocked_ = false;
  woken_ = false;
  if (count_ == 0) return std::nullopt;
  return take_first();
}

void Keyboard::wake_waiter() {
  {
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  typed_.notify_all();
}

bool Keyboard::reader_waiting() const {
  std::lock_guard lock(mutex_);
  // Once a keystroke is in, or a wake is on its way, the reader is as good as running.
  return reader_blocked_ && count_ == 0 && !woken_;
}

Keystroke Keyboard::take_first() {
  Keystroke keystroke = entries_[first_];
  first_ = (first_ + 1) % capacity;
  --count_;
  return keystroke;
}

std::vector<Keystroke> Keyboard::waiting() const {
  std::lock_guard lock(mutex_);
  std::vector<Keystroke> keystrokes;
  for (std::size_t index = 0; index < count_; ++index) keystrokes.push_back(entries_[(first_ + index) % capacity]);
  return keystrokes;
}

bool Keyboard::take_break() {
  std::lock_guard lock(mutex_);
  bool pressed = break_pressed_;
  break_pressed_ = false;
  return pressed;
}

}  // namespace machine
