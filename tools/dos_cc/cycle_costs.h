#pragma once

#include <cstdint>

// What each kind of operation of a DOS program's own code costs in emulated
// cycles, for the cycle-counting pass (cycle_counting_pass.cpp). The costs are
// those of the code a compiler of the time made, taken from the program as
// clang first writes it, before any optimisation: every variable lives in the
// frame, as [BP+n], and every use of one is a load or a store. So the cost of
// a program does not depend on the -O level it is built at. Above -O0, a loop
// that the optimiser can count and that calls nothing is charged those same
// cycles at once at its entry, its turns times a turn's (the pass's
// CountedLoops), so that it can be vectorised; the count after it is the same.
//
// The processor is of the class the platform's own costs are given for
// (machine/processor.h): 16-bit code on a 386, instruction times from its
// manual (register forms, "m" taken as 2), and from the 387's for floating
// point. The speed presets differ in cycles per millisecond alone, for these
// and the platform's costs alike; the 8086's and 286's slower instructions
// (an 8086's MOV from memory takes 8 + EA, its IMUL 128) are not modelled.
//
// The program's int stands for the 16-bit int of the time, its long (64 bits
// here) for a 32-bit long done as two 16-bit halves, a pointer for a near one.
namespace dos_cc::cost {

// MOV r16,m16 4 and MOV m16,r16 2, per 16-bit word moved.
inline constexpr uint32_t load_word = 4;
inline constexpr uint32_t store_word = 2;
// FLD m64 and FSTP m64 on the 387.
inline constexpr uint32_t load_floating = 20;
inline constexpr uint32_t store_floating = 25;
// ADD, SUB, AND, OR, XOR, NOT, NEG between registers; a long's pair (ADD/ADC) twice.
inline constexpr uint32_t arithmetic = 2;
// SHL, SAR, SHR by a count; a long's shift goes through a loop of RCR/RCL pairs.
inline constexpr uint32_t shift = 3;
inline constexpr uint32_t long_shift = 20;
// IMUL r16 (9 to 22); a long's multiply is a call of the library's LXMUL with three MULs.
inline constexpr uint32_t multiply = 15;
inline constexpr uint32_t long_multiply = 70;
// IDIV r16 27, DIV r16 22; a long's divide is a call of the library's LDIV, a loop over 32 bits.
inline constexpr uint32_t divide = 25;
inline constexpr uint32_t long_divide = 300;
// CMP 2; the branch or SETcc that uses it is counted by its user.
inline constexpr uint32_t compare = 2;
// JMP 7 + m; Jcc 7 + m taken, 3 not, as often one as the other.
inline constexpr uint32_t jump = 7;
inline constexpr uint32_t conditional_jump = 5;
// A switch: CMP and JA on the range, SHL for the table's index, JMP through it.
inline constexpr uint32_t switch_jump = 20;
// The ?: operator: a compare's jump and a MOV on each side.
inline constexpr uint32_t select = 9;
// An address from an index: the scale's SHL and the ADD; a constant index folds into the address.
inline constexpr uint32_t indexed_address = 5;
// MOVZX, MOVSX, CBW or CWD; a truncation is a register's lower half, free.
inline constexpr uint32_t widen = 3;
// The 387's FADD 25, FMUL 30, FDIV 90, FPREM 75, FCHS 25; a compare is FCOM,
// FSTSW and SAHF; a conversion is FILD or FISTP.
inline constexpr uint32_t floating_add = 25;
inline constexpr uint32_t floating_multiply = 30;
inline constexpr uint32_t floating_divide = 90;
inline constexpr uint32_t floating_remainder = 75;
inline constexpr uint32_t floating_negate = 25;
inline constexpr uint32_t floating_compare = 30;
inline constexpr uint32_t floating_conversion = 30;
// CALL 7 + m and the stack's clean-up (ADD SP), PUSH 2 per argument; through a
// pointer CALL r/m 10 + m. A call of the platform's services costs this too,
// besides the service's own cost (machine/processor.h), which counts its call
// again: a few cycles twice, against a hundred or more the service costs.
inline constexpr uint32_t call = 9;
inline constexpr uint32_t indirect_call = 12;
inline constexpr uint32_t argument = 2;
// A function's frame: PUSH BP, MOV BP,SP, SUB SP,n at its entry; MOV SP,BP,
// POP BP and RET 10 + m at its return.
inline constexpr uint32_t function_entry = 6;
inline constexpr uint32_t function_return = 18;
// memcpy, memmove and memset: the setup of a REP MOVSW or STOSW, then 4 a
// word, 2 a byte (the pass adds the variable part where the length is).
inline constexpr uint32_t block_setup = 10;
inline constexpr uint32_t block_byte = 2;
// Anything else the compiler asked of the processor: a MOV or two.
inline constexpr uint32_t other = 4;

}  // namespace dos_cc::cost
