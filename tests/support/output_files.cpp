#include "support/output_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "support/program_run.h"

std::string file_contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

void take_file_size_signal(int) {}

}  // namespace

// Caught here, so that this process's writes fail with EFBIG, while a program
// started meanwhile meets the signal at its default action, as after the shell's ulimit -f.
FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  old_handler_ = std::signal(SIGXFSZ, take_file_size_signal);
  getrlimit(RLIMIT_FSIZE, &old_limit_);
  rlimit limit = old_limit_;
  limit.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
  setrlimit(RLIMIT_FSIZE, &old_limit_);
  std::signal(SIGXFSZ, old_handler_);
}

void expect_failures_give_the_reason_and_leave_no_file(const std::function<void(const std::string& path)>& write) {
  std::string folder = std::filesystem::path(scratch_path("plain")).parent_path().string();
  std::string plain_file = folder + "/plain";
  std::ofstream(plain_file) << "plain";
  struct Case {
    std::string path;
    int error;
  };
  const Case cases[] = {
      {"/nonexistent-folder/file", ENOENT},
      // A folder that not even root may write into.
      {"/sys/file", EACCES},
      {plain_file + "/file", ENOTDIR},
      {folder, EISDIR},
      {"/dev/full", ENOSPC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      write(c.path);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()), std::strerror(c.error));
    }
  }
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"plain"});
  EXPECT_FALSE(std::filesystem::exists("/sys/file"));
  EXPECT_FALSE(std::filesystem::exists("/nonexistent-folder"));
}
