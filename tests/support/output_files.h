#pragma once

#include <sys/resource.h>

#include <functional>
#include <string>
#include <vector>

// The whole of a file, or nothing when it cannot be read.
std::string file_contents(const std::string& path);

// The names in a folder, sorted.
std::vector<std::string> names_in(const std::string& folder);

// While it lives, no file may grow past so many bytes, as on a full disk: a
// write past the limit fails with EFBIG here; a program started meanwhile gets
// SIGXFSZ at its default action, which would end it, as after ulimit -f.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  ~FileSizeLimit();

 private:
  rlimit old_limit_{};
  void (*old_handler_)(int) = nullptr;
};

// Writes through write to paths that take no file, each of another kind (a
// folder that is not there, one that not even root may write into, a plain
// file taken for a folder, a folder, a full disk), in the running test's
// scratch folder where it needs one, and expects each to fail with the
// system's reason as its message and to leave no file behind.
void expect_failures_give_the_reason_and_leave_no_file(const std::function<void(const std::string& path)>& write);
