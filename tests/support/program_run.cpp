#include "support/program_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace {

std::vector<std::string> read_lines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

std::string scratch_path(const std::string& name) {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string folder_name = std::string(test->test_suite_name()) + "." + test->name();
  for (char& c : folder_name) {
    if (c == '/') c = '_';
  }
  std::filesystem::path folder = std::filesystem::path(SCRATCH_DIR) / folder_name;
  // Nothing of an earlier run may pass for this run's output: a test's first
  // ask empties its folder, and each ask removes the file it names.
  static const testing::TestInfo* emptied_for = nullptr;
  if (emptied_for != test) {
    std::filesystem::remove_all(folder);
    emptied_for = test;
  }
  std::filesystem::create_directories(folder);
  std::filesystem::remove(folder / name);
  return (folder / name).string();
}

ProgramRun run_program(const std::string& program, const std::string& keys, const Environment& extra_environment,
                       const std::vector<std::string>& arguments) {
  std::string trace_path = scratch_path(program + ".trace");
  // Beside the test's folder, whose files some tests count.
  std::string output_path = std::filesystem::path(trace_path).parent_path().string() + "." + program + ".stdout";
  std::string error_path = scratch_path(program + ".stderr");
  Launch launch;
  launch.program = program;
  launch.arguments = arguments;
  launch.settings = {{"VGA_DISPLAY", "none"}, {"VGA_KEYS", keys}, {"VGA_TRACE", trace_path}};
  launch.settings.insert(launch.settings.end(), extra_environment.begin(), extra_environment.end());
  launch.output_path = output_path;
  launch.error_path = error_path;

  ProgramRun run;
  pid_t child = start_program(launch);
  if (child < 0) return run;
  run.status = shell_status(wait_for_program(child));
  std::ifstream output_file(output_path);
  run.output.assign(std::istreambuf_iterator<char>(output_file), {});
  std::ifstream error_file(error_path);
  run.error_output.assign(std::istreambuf_iterator<char>(error_file), {});
  run.trace = read_lines(trace_path);
  return run;
}

Dump read_dump(const std::string& path) {
  try {
    return picture::read_dump(path);
  } catch (const std::runtime_error& error) {
    ADD_FAILURE() << path << ": " << error.what();
    return {};
  }
}

picture::RgbPicture picture_of(const Dump& dump) {
  auto frame = std::make_unique<picture::Frame>();
  frame->mode = dump.mode;
  std::copy_n(dump.window.begin(), machine::visible_bytes, frame->pixels.begin());
  frame->palette = dump.dac;
  picture::RgbPicture picture;
  picture::to_rgb(*frame, picture);
  return picture;
}

std::string quoted_in_message(const std::string& token) {
  if (token.size() <= 80) return "'" + token + "'";
  return "'" + token.substr(0, 38) + "..." + token.substr(token.size() - 39) + "'";
}

std::vector<std::string> lines_starting(const std::vector<std::string>& trace, const std::string& prefix) {
  std::vector<std::string> matching;
  for (const std::string& line : trace) {
    if (line.rfind(prefix, 0) == 0) matching.push_back(line);
  }
  return matching;
}
