#pragma once

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace display {

// Key-to-screen latency, logged when VGA_LATENCY_LOG names a file: one line per
// keystroke typed, the milliseconds from its event reaching the window to the
// end of the first present of a changed picture after it.
class LatencyLog {
 public:
  explicit LatencyLog(const std::string& path) : file_(std::fopen(path.c_str(), "w")) {
    if (!file_) throw std::runtime_error("VGA_LATENCY_LOG: cannot write " + path);
  }
  ~LatencyLog() { std::fclose(file_); }
  LatencyLog(const LatencyLog&) = delete;
  LatencyLog& operator=(const LatencyLog&) = delete;

  void key_typed() { typed_.push_back(Clock::now()); }

  void changed_picture_presented() {
    Clock::time_point now = Clock::now();
    for (Clock::time_point typed : typed_) {
      std::fprintf(file_, "%.3f\n", std::chrono::duration<double, std::milli>(now - typed).count());
    }
    if (!typed_.empty()) std::fflush(file_);
    typed_.clear();
  }

 private:
  using Clock = std::chrono::steady_clock;
  std::FILE* file_;
  std::vector<Clock::time_point> typed_;
};

}  // namespace display
