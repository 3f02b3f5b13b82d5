#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "machine/vga.h"

// What a headless run of one of the programs gave.
struct ProgramRun {
  int status = -1;
  std::string error_output;
  std::vector<std::string> trace;
};

using Environment = std::vector<std::pair<std::string, std::string>>;

// Runs a built program headless with the key script, tracing it. Any other VGA_
// setting of the test's own environment is left out; extra_environment adds some.
ProgramRun run_program(const std::string& program, const std::string& keys,
                       const Environment& extra_environment = {});

// Where the build put a program.
std::string program_path(const std::string& program);

// The null-terminated array of pointers that exec and spawn take, into strings
// that must outlive it.
std::vector<char*> exec_pointers(std::vector<std::string>& strings);

// A dump: token's file.
struct Dump {
  std::array<uint8_t, 65536> window{};
  std::array<machine::Rgb, 256> dac{};
  uint8_t mode = 0;
};

Dump read_dump(const std::string& path);

// A path in a folder of the running test's own, for dumps, shots and traces;
// nothing is there yet.
std::string scratch_path(const std::string& name);

// The trace lines that start with prefix, in order.
std::vector<std::string> lines_starting(const std::vector<std::string>& trace, const std::string& prefix);
