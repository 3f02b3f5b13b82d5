#include "machine/vga_ports.h"

#include <algorithm>

#include "machine/processor.h"

namespace machine {
namespace {

// Where a line starts and where its shown dots end, in emulated time from the frame's start.
uint64_t line_start(uint64_t line) { return (line * scan::frame_nanoseconds + scan::lines - 1) / scan::lines; }
uint64_t shown_dots_end(uint64_t line) {
  uint64_t numerator = (line * scan::dots + scan::shown_dots) * scan::frame_nanoseconds;
  uint64_t denominator = uint64_t{scan::lines} * scan::dots;
  return (numerator + denominator - 1) / denominator;
}

// The register values the BIOS loads for mode 13h and for mode 3 (80 × 25
// text) beside the CRTC's and the attribute controller's, which the adapter loads.
struct ModeRegisters {
  uint8_t miscellaneous_output;
  std::array<uint8_t, 5> sequencer;
  std::array<uint8_t, 9> graphics;
};

constexpr ModeRegisters graphics_mode_registers = {
    0x63, {0x03, 0x01, 0x0F, 0x00, 0x0E}, {0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x05, 0x0F, 0xFF}};
constexpr ModeRegisters text_mode_registers = {
    0x67, {0x03, 0x00, 0x03, 0x00, 0x02}, {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF}};

}  // namespace

uint8_t input_status(uint64_t time) {
  uint64_t in_frame = time % scan::frame_nanoseconds;
  uint64_t line = in_frame * scan::lines / scan::frame_nanoseconds;
  bool drawing = line < scan::shown_lines && in_frame < shown_dots_end(line);
  bool retrace = line >= scan::retrace_first_line && line < scan::retrace_end_line;
  return static_cast<uint8_t>((retrace ? 0x08 : 0) | (drawing ? 0 : 0x01));
}

uint64_t next_input_status_change(uint64_t time) {
  uint64_t frame_start = time - time % scan::frame_nanoseconds;
  uint8_t status = input_status(time);
  // The status can change only where a line starts or its shown dots end.
  for (uint64_t line = (time - frame_start) * scan::lines / scan::frame_nanoseconds;; ++line) {
    for (uint64_t edge : {shown_dots_end(line), line_start(line + 1)}) {
      uint64_t at = frame_start + edge;
      if (at > time && input_status(at) != status) return at;
    }
  }
}

VgaPorts::VgaPorts(VideoAdapter& video) : video_(video) { load_mode_registers(text_mode); }

void VgaPorts::load_mode_registers(uint8_t mode) {
  const ModeRegisters& registers = mode == graphics_mode ? graphics_mode_registers : text_mode_registers;
  miscellaneous_output_ = registers.miscellaneous_output;
  sequencer_.fill(0);
  std::copy(registers.sequencer.begin(), registers.sequencer.end(), sequencer_.begin());
  graphics_.fill(0);
  std::copy(registers.graphics.begin(), registers.graphics.end(), graphics_.begin());
  attribute_takes_data_ = false;
  dac_write_index_ = 0;
  dac_read_index_ = 0;
  dac_component_ = 0;
  dac_state_ = 0;
}

void VgaPorts::leave_dac_after_set(uint8_t next) {
  dac_write_index_ = next;
  dac_component_ = 0;
  dac_state_ = 0;
}

void VgaPorts::leave_dac_after_read(uint8_t next) {
  dac_read_index_ = next;
  dac_write_index_ = static_cast<uint8_t>(next + 1);
  dac_component_ = 0;
  dac_state_ = 3;
}

uint8_t VgaPorts::read(uint16_t port) {
  switch (port) {
    case 0x3C0:
      return attribute_index_;
    case 0x3C1:
      return video_.attribute_register(attribute_index_ & 0x1F);
    case 0x3C4:
      return sequencer_index_;
    case 0x3C5:
      return sequencer_[sequencer_index_ & 0x07];
    case 0x3C6:
      return video_.pixel_mask();
    case 0x3C7:
      return dac_state_;
    case 0x3C8:
      return dac_write_index_;
    case 0x3C9: {
      if (dac_component_ == 0) {
        Rgb entry = video_.dac_register(dac_read_index_);
        dac_levels_ = {entry.red, entry.green, entry.blue};
      }
      uint8_t level = dac_levels_[dac_component_];
      if (++dac_component_ == 3) {
        dac_component_ = 0;
        ++dac_read_index_;
      }
      return level;
    }
    case 0x3CC:
      return miscellaneous_output_;
    case 0x3CE:
      return graphics_index_;
    case 0x3CF:
      return graphics_[graphics_index_ & 0x0F];
    case 0x3D4:
      return crtc_index_;
    case 0x3D5:
      return video_.crtc_register(crtc_index_);
    case 0x3DA:
      attribute_takes_data_ = false;
      return input_status(emulated_time());
    default:
      return 0xFF;
  }
}

void VgaPorts::write(uint16_t port, uint8_t value) {
  switch (port) {
    case 0x3C0:
      if (attribute_takes_data_) {
        video_.set_attribute_register(attribute_index_ & 0x1F, value);
      } else {
        attribute_index_ = value;
      }
      attribute_takes_data_ = !attribute_takes_data_;
      break;
    case 0x3C2:
      miscellaneous_output_ = value;
      break;
    case 0x3C4:
      sequencer_index_ = value;
      break;
    case 0x3C5:
      sequencer_[sequencer_index_ & 0x07] = value;
      break;
    case 0x3C6:
      video_.set_pixel_mask(value);
      break;
    case 0x3C7:
      dac_read_index_ = value;
      dac_component_ = 0;
      dac_state_ = 3;
      break;
    case 0x3C8:
      // A new index drops whatever part of a triple was written.
      dac_write_index_ = value;
      dac_component_ = 0;
      dac_state_ = 0;
      break;
    case 0x3C9:
      dac_levels_[dac_component_] = value;
      if (++dac_component_ == 3) {
        video_.set_dac_register(dac_write_index_, dac_levels_[0], dac_levels_[1], dac_levels_[2]);
        dac_component_ = 0;
        ++dac_write_index_;
      }
      break;
    case 0x3CE:
      graphics_index_ = value;
      break;
    case 0x3CF:
      graphics_[graphics_index_ & 0x0F] = value;
      break;
    case 0x3D4:
      crtc_index_ = value;
      break;
    case 0x3D5:
      video_.set_crtc_register(crtc_index_, value);
      break;
    default:
      break;
  }
}

}  // namespace machine
