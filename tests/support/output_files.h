#pragma once

#include <sys/resource.h>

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
