#pragma once

#include <array>
#include <cstdint>

#include "machine/io_ports.h"
#include "machine/vga.h"

namespace machine {

// The VGA's scan in mode 13h (and mode 3): 449 lines a frame at 70.086 Hz, 400
// of them shown (mode 13h's 200 rows each scanned twice); a line is 800 dots of
// the 25.175 MHz clock, 640 of them shown. The vertical retrace takes lines 412
// and 413.
namespace scan {
inline constexpr uint64_t frame_nanoseconds = 14'268'185;
inline constexpr uint32_t lines = 449;
inline constexpr uint32_t shown_lines = 400;
inline constexpr uint32_t retrace_first_line = 412;
inline constexpr uint32_t retrace_end_line = 414;
inline constexpr uint32_t dots = 800;
inline constexpr uint32_t shown_dots = 640;
}  // namespace scan

// Input status register 1 (port 3DAh) at an emulated time: bit 3 during the
// vertical retrace, bit 0 whenever the beam is not drawing (either retrace or
// blanking).
uint8_t input_status(uint64_t time);
// The first emulated time after time at which the input status changes.
uint64_t next_input_status_change(uint64_t time);

// The adapter's ports: the DAC's (3C6h–3C9h), the register files of the
// sequencer (3C4h/3C5h), CRTC (3D4h/3D5h), graphics controller (3CEh/3CFh) and
// attribute controller (3C0h/3C1h), the miscellaneous output (3C2h, read at
// 3CCh) and the input status (3DAh). The CRTC's and attribute controller's
// registers are the adapter's, which text mode shows through; the others are
// stored and read back, and mode 13h's picture keeps its layout whatever they hold.
class VgaPorts final : public PortDevice {
 public:
  explicit VgaPorts(VideoAdapter& video);

  uint8_t read(uint16_t port) override;
  void write(uint16_t port, uint8_t value) override;

  // What the BIOS's mode switch does to the ports beside the adapter's own
  // registers: the mode's sequencer, graphics and miscellaneous values, the
  // DAC's index and its half-written triple cleared.
  void load_mode_registers(uint8_t mode);
  // Where the video BIOS's DAC blocks (INT 10h AX 1012h, 1017h) leave the
  // DAC's index, as their OUTs and INs through 3C7h-3C9h would: after a set,
  // the register after the last set; after a read, the register after the
  // last read, and 3C8h one more, the register the DAC has fetched ahead.
  void leave_dac_after_set(uint8_t next);
  void leave_dac_after_read(uint8_t next);

 private:
  VideoAdapter& video_;
  uint8_t dac_write_index_ = 0;
  uint8_t dac_read_index_ = 0;
  // The levels of a register written or read so far, and how many.
  std::array<uint8_t, 3> dac_levels_{};
  uint8_t dac_component_ = 0;
  // 3C7h reads 0 after a write index was set, 3 after a read index.
  uint8_t dac_state_ = 0;
  uint8_t sequencer_index_ = 0;
  std::array<uint8_t, 8> sequencer_{};
  uint8_t crtc_index_ = 0;
  uint8_t graphics_index_ = 0;
  std::array<uint8_t, 16> graphics_{};
  // Port 3C0h takes an index and then its data in turn; reading 3DAh resets it to the index.
  bool attribute_takes_data_ = false;
  uint8_t attribute_index_ = 0;
  uint8_t miscellaneous_output_ = 0;
};

}  // namespace machine
