#include "machine/clock.h"

#include <chrono>
#include <thread>

namespace machine {

void Clock::wait_ms(uint16_t milliseconds) {
  if (!real_) return;
  // Sleeping looks the same to the program as a busy wait and spares the host's CPU.
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace machine
