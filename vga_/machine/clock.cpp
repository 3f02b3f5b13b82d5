#include "machine/clock.h"

#include <thread>

namespace machine {

uint64_t Clock::now_ms() const {
  if (!real_) return virtual_ms_;
  auto elapsed = std::chrono::steady_clock::now() - start_;
  return std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
}

void Clock::wait_ms(uint16_t milliseconds) {
  if (!real_) {
    virtual_ms_ += milliseconds;
    return;
  }
  // Sleeping looks the same to the program as a busy wait and spares the host's CPU.
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace machine
