#pragma once

#include <cstdint>
#include <span>

#include "dos/registers.h"

// INT n as the program calls it: through int86 and its kin, geninterrupt, or
// an INT in its inline assembly.
namespace dos {

// Runs the interrupt: the program's own handler if it set one, else the
// function of the BIOS, DOS or the mouse driver that AX selects. An interrupt
// or function this PC lacks is one trace line ("unsupported int 10 ax=4f02")
// and changes nothing.
void run_interrupt(uint8_t number, Registers& registers);
// The same once the call's safe point has been passed (service_called).
void run_interrupt_called(uint8_t number, Registers& registers);

// The trace line and nothing else, for a function a table lists as lacking.
void unsupported(uint8_t number, const Registers& registers);

// Each interrupt's functions, one table an interrupt.
extern const std::span<const InterruptFunction> video_bios_functions;
extern const std::span<const InterruptFunction> equipment_bios_functions;
extern const std::span<const InterruptFunction> memory_size_bios_functions;
extern const std::span<const InterruptFunction> keyboard_bios_functions;
extern const std::span<const InterruptFunction> clock_bios_functions;
extern const std::span<const InterruptFunction> dos_functions;
extern const std::span<const InterruptFunction> mouse_driver_functions;

}  // namespace dos
