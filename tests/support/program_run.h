#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "picture/dump.h"
#include "picture/frame.h"
#include "support/launch.h"

// What a headless run of one of the programs gave.
struct ProgramRun {
  int status = -1;
  std::string output;
  std::string error_output;
  std::vector<std::string> trace;
};

// Runs a built program headless with the key script, tracing it. Any other VGA_
// setting of the test's own environment is left out; extra_environment adds
// some, and the arguments are its command line.
ProgramRun run_program(const std::string& program, const std::string& keys,
                       const Environment& extra_environment = {}, const std::vector<std::string>& arguments = {});

using Dump = picture::Dump;

// A dump: token's file; the test fails when it is none.
Dump read_dump(const std::string& path);

// The screen a dump holds, in the colours a display shows.
picture::RgbPicture picture_of(const Dump& dump);

// A path in a folder of the running test's own, for dumps, shots and traces;
// nothing is there yet. The test's first call empties the folder of whatever
// an earlier run left.
std::string scratch_path(const std::string& name);

// A token (a path) as the platform's messages show it: in quotes, and when it
// is longer than 80 characters its first 38 and last 39 with "..." between.
std::string quoted_in_message(const std::string& token);

// The trace lines that start with prefix, in order.
std::vector<std::string> lines_starting(const std::vector<std::string>& trace, const std::string& prefix);
