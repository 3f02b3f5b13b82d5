#pragma once

#include <chrono>
#include <cstdint>

namespace machine {

// The millisecond clock behind the platform's delay. Without a display nobody
// watches the time pass, so the clock is virtual: a delay advances it at once,
// which keeps headless runs fast and exactly repeatable.
class Clock {
 public:
  void use_real_time(bool real) { real_ = real; }
  bool real_time() const { return real_; }

  // Milliseconds since the machine started.
  uint64_t now_ms() const;
  void wait_ms(uint16_t milliseconds);

 private:
  bool real_ = false;
  uint64_t virtual_ms_ = 0;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace machine
