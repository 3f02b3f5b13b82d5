#include "machine/timer_chip.h"

#include <algorithm>

#include "machine/processor.h"

namespace machine {
namespace {

uint32_t period_counts(uint16_t reload) { return reload == 0 ? 65536 : reload; }

// A channel's period from its reload value, in nanoseconds.
uint64_t period_nanoseconds(uint16_t reload) {
  return uint64_t{period_counts(reload)} * 1'000'000'000 / timer_input_hz;
}

}  // namespace

uint16_t TimerChip::count(const Channel& channel) const {
  uint64_t elapsed_counts =
      static_cast<uint64_t>(static_cast<unsigned __int128>(emulated_time() - channel.loaded_at) * timer_input_hz / 1'000'000'000);
  uint32_t period = period_counts(channel.reload);
  return static_cast<uint16_t>(period - elapsed_counts % period);
}

uint64_t TimerChip::interrupt_period() const { return period_nanoseconds(channels_[0].reload); }

uint64_t TimerChip::next_control_port_b_change(uint64_t time) const {
  uint64_t toggle = (time / refresh_toggle_nanoseconds + 1) * refresh_toggle_nanoseconds;
  const Channel& tone = channels_[2];
  uint64_t tone_period = period_nanoseconds(tone.reload);
  uint64_t phase = (time - tone.loaded_at) % tone_period;
  uint64_t tone_edge = time + (phase < tone_period / 2 ? tone_period / 2 : tone_period) - phase;
  return std::min(toggle, tone_edge);
}

uint8_t TimerChip::read(uint16_t port) {
  if (port == 0x61) {
    uint64_t now = emulated_time();
    const Channel& tone = channels_[2];
    uint64_t tone_period = period_nanoseconds(tone.reload);
    bool tone_high = (now - tone.loaded_at) % tone_period < tone_period / 2;
    return static_cast<uint8_t>((control_port_b_ & 0x0F) | ((now / refresh_toggle_nanoseconds) & 1 ? 0x10 : 0) |
                                (tone_high ? 0x20 : 0));
  }
  if (port > 0x42) return 0xFF;
  Channel& channel = channels_[port - 0x40];
  uint16_t value = channel.latched ? channel.latch : count(channel);
  bool high = channel.access == 2 || (channel.access == 3 && channel.high_byte_next);
  if (channel.access == 3) channel.high_byte_next = !channel.high_byte_next;
  if (channel.access != 3 || !channel.high_byte_next) channel.latched = false;
  return static_cast<uint8_t>(high ? value >> 8 : value);
}

void TimerChip::write(uint16_t port, uint8_t value) {
  if (port == 0x61) {
    control_port_b_ = value;
    update_speaker();
    return;
  }
  if (port == 0x43) {
    uint8_t selected = value >> 6;
    if (selected == 3) return;
    Channel& channel = channels_[selected];
    uint8_t access = (value >> 4) & 3;
    if (access == 0) {
      channel.latch = count(channel);
      channel.latched = true;
    } else {
      channel.access = access;
      channel.high_byte_next = false;
    }
    return;
  }
  if (port > 0x42) return;
  Channel& channel = channels_[port - 0x40];
  switch (channel.access) {
    case 1:
      channel.reload = value;
      break;
    case 2:
      channel.reload = static_cast<uint16_t>(value << 8);
      break;
    default:
      if (channel.high_byte_next) {
        channel.reload = static_cast<uint16_t>((channel.reload & 0x00FF) | value << 8);
      } else {
        channel.reload = static_cast<uint16_t>((channel.reload & 0xFF00) | value);
      }
      channel.high_byte_next = !channel.high_byte_next;
      // A count written in two halves takes effect with the second.
      if (channel.high_byte_next) return;
      break;
  }
  channel.loaded_at = emulated_time();
  if (port == 0x42) update_speaker();
}

void TimerChip::update_speaker() {
  if ((control_port_b_ & 0x03) != 0x03) {
    speaker_.silence();
    return;
  }
  uint32_t frequency = timer_input_hz / period_counts(channels_[2].reload);
  speaker_.sound(static_cast<uint16_t>(frequency > 0xFFFF ? 0xFFFF : frequency));
}

}  // namespace machine
