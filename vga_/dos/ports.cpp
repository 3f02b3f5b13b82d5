#include "dos/ports.h"

#include "dos/host.h"
#include "dos/timer_interrupts.h"
#include "machine/machine.h"
#include "machine/processor.h"
#include "machine/timer_chip.h"
#include "machine/vga_ports.h"

namespace dos {
namespace {

constexpr uint16_t input_status_port = 0x3DA;
constexpr uint16_t system_control_port = 0x61;
constexpr uint16_t keyboard_data_port = 0x60;

uint64_t next_control_port_b_change(uint64_t time) { return machine::pc().timer.next_control_port_b_change(time); }

}  // namespace

uint8_t read_port(uint16_t port) {
  machine::spend_cycles(machine::cost::port_access);
  machine::Machine& pc = machine::pc();
  port %= machine::IoPorts::decoded_ports;
  if (port != input_status_port && port != system_control_port) {
    service_called();
    if (port == keyboard_data_port && !pc.keyboard.take_new_scan() && host().keys_wanted) {
      host().keys_wanted(false);
      pc.keyboard.take_new_scan();
    }
    return pc.ports.read(port);
  }
  safe_point();
  uint8_t value = pc.ports.read(port);
  bool waited = wait_if_polling(
      port, value, port == input_status_port ? machine::next_input_status_change : next_control_port_b_change);
  return waited ? pc.ports.read(port) : value;
}

void write_port(uint16_t port, uint8_t value) {
  machine::spend_cycles(machine::cost::port_access);
  write_called();
  machine::Machine& pc = machine::pc();
  uint16_t sounding = pc.speaker.frequency();
  uint64_t timer_period = pc.timer.interrupt_period();
  pc.ports.write(port, value);
  if (pc.timer.interrupt_period() != timer_period) restart_timer_interrupts();
  uint16_t now_sounding = pc.speaker.frequency();
  if (now_sounding == sounding) return;
  if (now_sounding == 0) {
    trace("nosound");
  } else {
    trace("sound %u", now_sounding);
  }
}

}  // namespace dos
