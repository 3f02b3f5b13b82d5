#pragma once

#include <array>
#include <cstdint>

#include "machine/io_ports.h"
#include "machine/speaker.h"

namespace machine {

// The 8253 timer's input clock: 1.193182 MHz.
inline constexpr uint32_t timer_input_hz = 1'193'182;
// Port 61h's refresh bit toggles every 15.085 microseconds; programs time short waits by it.
inline constexpr uint64_t refresh_toggle_nanoseconds = 15'085;

// The programmable interval timer (ports 40h–43h) and the system control port
// beside it (61h). Channel 0 paces the timer interrupt, 18.2 times a second
// until a program reprograms it; channel 2 drives the speaker while bits 0 (its
// gate) and 1 (the speaker's data) of port 61h are both set. Counts run on the
// emulated time.
class TimerChip final : public PortDevice {
 public:
  explicit TimerChip(Speaker& speaker) : speaker_(speaker) {}

  uint8_t read(uint16_t port) override;
  void write(uint16_t port, uint8_t value) override;

  // The time between two timer interrupts, in nanoseconds.
  uint64_t interrupt_period() const;
  // The first emulated time after time at which port 61h reads otherwise: its
  // refresh bit toggles or channel 2's output changes.
  uint64_t next_control_port_b_change(uint64_t time) const;

 private:
  struct Channel {
    // What the channel counts down from; 0 stands for 65536.
    uint16_t reload = 0;
    // How its data port is read and written: 1 low byte, 2 high byte, 3 low then high.
    uint8_t access = 3;
    bool high_byte_next = false;
    bool latched = false;
    uint16_t latch = 0;
    // The emulated time at which it was last loaded.
    uint64_t loaded_at = 0;
  };

  uint16_t count(const Channel& channel) const;
  void update_speaker();

  Speaker& speaker_;
  std::array<Channel, 3> channels_{};
  uint8_t control_port_b_ = 0;
};

}  // namespace machine
