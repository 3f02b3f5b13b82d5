// A program written for the DOS compilers: its stores into video memory
// through the three ways such programs reach it, each beside the same loop
// into a plain array; its port accesses and platform calls; and its wait for
// the retrace, beside the emulated time that wait stands for.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "dos_compilers/include/vga_dos/builtins.h"
#include "dos_compilers/include/conio.h"
#include "dos_compilers/include/dos.h"
#include "dos_compilers/compiled_code.h"
#include "machine/address_space.h"
#include "machine/processor.h"

namespace {

// The PC's memory where DOS programs look for it, mapped once for these benchmarks.
void map_the_pc_once() {
  static bool mapped = (machine::map_address_space(), true);
  benchmark::DoNotOptimize(mapped);
}

alignas(64) uint8_t plain_screen[65536];

// One pass of the fire: each pixel of the lower half from the four below it, as
// fire.c does.
void fire_pass(unsigned char far* screen) {
  for (int y = 100; y < 199; y++) {
    for (int x = 1; x < 319; x++) {
      unsigned sum = screen[(y + 1) * 320 + x - 1] + screen[(y + 1) * 320 + x] + screen[(y + 1) * 320 + x + 1] +
                     screen[(y + 1) * 320 + x];
      screen[y * 320 + x] = static_cast<unsigned char>(sum >> 2);
    }
  }
}

void run_fire(benchmark::State& state, unsigned char far* screen) {
  map_the_pc_once();
  for (int x = 0; x < 320; x++) screen[199 * 320 + x] = static_cast<unsigned char>(x);
  for (auto _ : state) {
    fire_pass(screen);
    benchmark::ClobberMemory();
  }
  state.counters["stores"] = 99 * 318;
}

void fire_through_far_literal(benchmark::State& state) { run_fire(state, (unsigned char far*)0xA0000000L); }
BENCHMARK(fire_through_far_literal)->Unit(benchmark::kMicrosecond);

void fire_through_flat_address(benchmark::State& state) { run_fire(state, (unsigned char*)0xA0000); }
BENCHMARK(fire_through_flat_address)->Unit(benchmark::kMicrosecond);

void fire_through_mk_fp(benchmark::State& state) { run_fire(state, (unsigned char far*)MK_FP(0xA000, 0)); }
BENCHMARK(fire_through_mk_fp)->Unit(benchmark::kMicrosecond);

void fire_plain(benchmark::State& state) {
  benchmark::DoNotOptimize(plain_screen);
  run_fire(state, plain_screen);
}
BENCHMARK(fire_plain)->Unit(benchmark::kMicrosecond);

extern "C" void fire_pass_counted(unsigned char* screen);
extern "C" void fire_pass_plain(unsigned char* screen);

// The fire pass as clang builds it at -O2, through the cycle-counting pass
// (looking every so many cycles, as a program does at full speed) and plainly.
void run_clang_fire(benchmark::State& state, void (*pass)(unsigned char* screen)) {
  for (int x = 0; x < 320; x++) plain_screen[199 * 320 + x] = static_cast<unsigned char>(x);
  vga_compiled_code_next_look = 0;
  for (auto _ : state) {
    pass(plain_screen);
    benchmark::ClobberMemory();
  }
  vga_compiled_code_next_look = UINT64_MAX;
}

void fire_counted_by_the_pass(benchmark::State& state) { run_clang_fire(state, fire_pass_counted); }
BENCHMARK(fire_counted_by_the_pass)->Unit(benchmark::kMicrosecond);

void fire_built_plainly_by_clang(benchmark::State& state) { run_clang_fire(state, fire_pass_plain); }
BENCHMARK(fire_built_plainly_by_clang)->Unit(benchmark::kMicrosecond);

void port_read(benchmark::State& state) {
  map_the_pc_once();
  for (auto _ : state) benchmark::DoNotOptimize(inp(0x3C8));
}
BENCHMARK(port_read)->Unit(benchmark::kNanosecond);

void port_write(benchmark::State& state) {
  map_the_pc_once();
  outp(0x3C8, 0);
  for (auto _ : state) outp(0x3C9, 21);
}
BENCHMARK(port_write)->Unit(benchmark::kNanosecond);

// The same beside a display at full speed, where the clocks show the real time.
void port_write_beside_display(benchmark::State& state) {
  machine::set_processor_speed(0, true);
  port_write(state);
  machine::set_processor_speed(0, false);
}
BENCHMARK(port_write_beside_display)->Unit(benchmark::kNanosecond);

void bios_call(benchmark::State& state) {
  map_the_pc_once();
  union REGS registers;
  for (auto _ : state) {
    registers.h.ah = 0x0F;
    int86(0x10, &registers, &registers);
    benchmark::DoNotOptimize(registers.x.ax);
  }
}
BENCHMARK(bios_call)->Unit(benchmark::kNanosecond);

// The wait for the next retrace, at a 386's speed: the emulated time passes
// to the retrace's edges instead of being spent read by read.
void retrace_wait_at_386(benchmark::State& state) {
  map_the_pc_once();
  machine::set_processor_speed(33000, false);
  uint64_t start = machine::emulated_time();
  for (auto _ : state) {
    while (inp(0x3DA) & 8) {
    }
    while (!(inp(0x3DA) & 8)) {
    }
  }
  double emulated_seconds = static_cast<double>(machine::emulated_time() - start) / 1e9;
  state.counters["emulated_seconds"] =
      benchmark::Counter(emulated_seconds, benchmark::Counter::kAvgIterations);
  machine::set_processor_speed(0, false);
}
BENCHMARK(retrace_wait_at_386)->Unit(benchmark::kMicrosecond);

}  // namespace
