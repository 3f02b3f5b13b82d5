#pragma once

#include <atomic>
#include <cstdint>

namespace machine {

// The PC speaker: a square wave of the set frequency, or silence at 0.
class Speaker {
 public:
  void sound(uint16_t frequency) { frequency_.store(frequency, std::memory_order_relaxed); }
  void silence() { frequency_.store(0, std::memory_order_relaxed); }
  uint16_t frequency() const { return frequency_.load(std::memory_order_relaxed); }

 private:
  std::atomic<uint16_t> frequency_{0};
};

}  // namespace machine
