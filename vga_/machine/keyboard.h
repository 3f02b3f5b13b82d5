#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "machine/io_ports.h"

namespace machine {

// What the BIOS keeps for one key press: the character and the key's scan code,
// as the enhanced keyboard's BIOS reads them (INT 16h AH 10h). Extended keys
// (function keys, Alt combinations) have character 0, the grey editing keys and
// arrows E0h (pc_keyboard.h has the whole table).
struct Keystroke {
  uint8_t character = 0;
  uint8_t scan = 0;
  friend bool operator==(const Keystroke&, const Keystroke&) = default;
};

// The BIOS type-ahead buffer. Displays type into it from their own thread; the
// program's console reads take from it. Like a PC's, it holds fifteen keystrokes
// and drops the newest once it is full.
class Keyboard {
 public:
  static constexpr std::size_t capacity = 15;

  // Returns false when the buffer was full and the keystroke was dropped.
  bool type(Keystroke keystroke);
  // Ctrl-Break: the BIOS sets the break flag rather than buffering a keystroke.
  void press_break();

  std::optional<Keystroke> peek() const;
  std::optional<Keystroke> take();
  // Blocks until a keystroke is typed, or until wake_waiter is called, and
  // then gives none: as an interrupt wakes a processor that waits in the
  // keyboard's loop. With break_wakes, a break pressed wakes it too.
  std::optional<Keystroke> wait_and_take(bool break_wakes = false);
  void wake_waiter();
  // Whether a reader is blocked in wait_and_take on an empty buffer, and not
  // woken: the program can change nothing until the next keystroke or wake.
  bool reader_waiting() const;
  // Reads and clears the break flag.
  bool take_break();
  // The keystrokes waiting, oldest first.
  std::vector<Keystroke> waiting() const;

  // The scan code of the last key typed, as the keyboard controller holds it,
  // whether or not the buffer had room for it.
  uint8_t last_scan() const { return last_scan_.load(std::memory_order_relaxed); }
  // True once after each key typed: whether a key came since the last ask.
  bool take_new_scan() { return new_scan_.exchange(false, std::memory_order_relaxed); }

 private:
  // With the mutex held and the buffer not empty.
  Keystroke take_first();

  mutable std::mutex mutex_;
  std::condition_variable typed_;
  Keystroke entries_[capacity];
  std::size_t first_ = 0;
  std::size_t count_ = 0;
  bool break_pressed_ = false;
  bool reader_blocked_ = false;
  bool woken_ = false;
  std::atomic<uint8_t> last_scan_{0};
  std::atomic<bool> new_scan_{false};
};

// The keyboard controller's data port (60h): the scan code of the last key typed.
class KeyboardPort final : public PortDevice {
 public:
  explicit KeyboardPort(const Keyboard& keyboard) : keyboard_(keyboard) {}
  uint8_t read(uint16_t) override { return keyboard_.last_scan(); }
  void write(uint16_t, uint8_t) override {}

 private:
  const Keyboard& keyboard_;
};

}  // namespace machine
