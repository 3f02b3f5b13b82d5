#include "support/program_run.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

extern char** environ;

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
  std::filesystem::create_directories(folder);
  // Nothing of an earlier run may pass for this run's output.
  std::filesystem::remove(folder / name);
  return (folder / name).string();
}

std::string program_path(const std::string& program) { return std::string(PROGRAMS_DIR) + "/" + program; }

std::vector<char*> exec_pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& string : strings) pointers.push_back(string.data());
  pointers.push_back(nullptr);
  return pointers;
}

ProgramRun run_program(const std::string& program, const std::string& keys, const Environment& extra_environment) {
  std::string trace_path = scratch_path(program + ".trace");
  std::string error_path = scratch_path(program + ".stderr");

  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    if (std::strncmp(*entry, "VGA_", 4) != 0) environment.emplace_back(*entry);
  }
  Environment settings = {{"VGA_DISPLAY", "none"}, {"VGA_KEYS", keys}, {"VGA_TRACE", trace_path}};
  for (const auto& [name, value] : extra_environment) {
    auto same_name = [&name](const auto& setting) { return setting.first == name; };
    std::erase_if(settings, same_name);
    settings.emplace_back(name, value);
  }
  for (const auto& [name, value] : settings) environment.push_back(name + "=" + value);
  std::vector<char*> environment_pointers = exec_pointers(environment);

  std::string executable = program_path(program);
  std::vector<char*> arguments = {executable.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, error_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

  ProgramRun run;
  pid_t child = 0;
  int spawn_error = posix_spawn(&child, executable.c_str(), &actions, nullptr, arguments.data(),
                                environment_pointers.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawn_error != 0) {
    ADD_FAILURE() << "cannot start " << executable << ": " << std::strerror(spawn_error);
    return run;
  }
  int wait_status = 0;
  waitpid(child, &wait_status, 0);
  run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  std::ifstream error_file(error_path);
  run.error_output.assign(std::istreambuf_iterator<char>(error_file), {});
  run.trace = read_lines(trace_path);
  return run;
}

Dump read_dump(const std::string& path) {
  Dump dump;
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  if (bytes.size() != 65536 + 768 + 1) {
    ADD_FAILURE() << path << " holds " << bytes.size() << " bytes, not a dump";
    return dump;
  }
  std::copy_n(bytes.begin(), 65536, dump.window.begin());
  for (int index = 0; index < 256; ++index) {
    const uint8_t* levels = &bytes[65536 + index * 3];
    dump.dac[index] = {levels[0], levels[1], levels[2]};
  }
  dump.mode = bytes.back();
  return dump;
}

std::vector<std::string> lines_starting(const std::vector<std::string>& trace, const std::string& prefix) {
  std::vector<std::string> matching;
  for (const std::string& line : trace) {
    if (line.rfind(prefix, 0) == 0) matching.push_back(line);
  }
  return matching;
}
