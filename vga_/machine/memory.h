#pragma once

#include <cstdint>

// The PC's megabyte of real-mode memory, with the VGA's video window inside it.
// The display reads it while the program writes it, so every access is a relaxed
// atomic byte access, which is a plain byte move on x86-64. This header is part of
// the programs' boundary and must not pull in the C library's declarations, hence
// the compiler's atomic built-ins instead of <atomic>.
namespace machine {

inline constexpr uint32_t memory_size = 0x100000;
inline constexpr uint16_t video_segment = 0xA000;
inline constexpr uint32_t video_window = 0xA0000;
inline constexpr uint32_t video_window_size = 0x10000;

extern uint8_t memory[memory_size];

// Segment × 16 + offset, wrapping at one megabyte as an 8086 does.
inline uint32_t physical_address(uint16_t segment, uint16_t offset) {
  return (uint32_t{segment} * 16 + offset) & (memory_size - 1);
}

inline void store_byte(uint32_t address, uint8_t value) {
  __atomic_store_n(&memory[address], value, __ATOMIC_RELAXED);
}

inline uint8_t load_byte(uint32_t address) {
  return __atomic_load_n(&memory[address], __ATOMIC_RELAXED);
}

}  // namespace machine
