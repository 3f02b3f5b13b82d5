#include "platform/recording.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "dos/host.h"
#include "machine/machine.h"
#include "machine/processor.h"
#include "platform/process.h"
#include "settings/settings.h"

namespace platform {
namespace {

using std::chrono::microseconds;
using Wide = unsigned __int128;

// Mode 13h refreshes 70.086 times a second: 70086 times in 1000 s, which are
// 10^6 ms or 10^9 µs.
constexpr uint64_t refreshes_per_1000_seconds = 70086;

std::atomic<bool> running{false};

// The count at which refresh number arrives at the speed: the first whole cycle at or after its time.
uint64_t refresh_cycles(uint64_t number, uint32_t cycles_per_ms) {
  Wide scaled = Wide{number} * cycles_per_ms * 1'000'000;
  return static_cast<uint64_t>((scaled + refreshes_per_1000_seconds - 1) / refreshes_per_1000_seconds);
}

uint64_t refresh_microseconds(uint64_t number) {
  return static_cast<uint64_t>(Wide{number} * 1'000'000'000 / refreshes_per_1000_seconds);
}

// The number of the first refresh after the count.
uint64_t refresh_after(uint64_t cycles, uint32_t cycles_per_ms) {
  return static_cast<uint64_t>(Wide{cycles} * refreshes_per_1000_seconds / (Wide{cycles_per_ms} * 1'000'000)) + 1;
}

uint64_t take_due_refresh(uint64_t cycles) { return run_recording().take_refresh(cycles); }

// The line that says a recording cannot be written, as its owner says it.
std::string cannot_write(RecordingOwner owner, const std::string& path, const std::string& reason) {
  switch (owner) {
    case RecordingOwner::setting:
      return "VGA_RECORD: cannot write the recording " + quoted(path) + ": " + reason;
    case RecordingOwner::key_script:
      return "VGA_KEYS: cannot write the recording " + quoted(path) + ": " + reason;
    case RecordingOwner::person:
      break;
  }
  return "recording: cannot write " + path + ": " + reason;
}

// Holds the first free name of PROGRAM-N.gif with an empty file, made
// exclusively so that no other recording or process takes it meanwhile.
std::string reserve_name(const std::string& program_name) {
  for (int number = 1;; ++number) {
    std::string name = program_name + "-" + std::to_string(number) + ".gif";
    int descriptor = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor >= 0) {
      ::close(descriptor);
      return name;
    }
    if (errno != EEXIST) throw std::runtime_error(std::strerror(errno));
  }
}

}  // namespace

void RunRecording::set_up(machine::Machine& pc, const std::string& program_name, bool emulated_time) {
  std::lock_guard lock(mutex_);
  pc_ = &pc;
  program_name_ = program_name;
  emulated_time_ = emulated_time;
}

void RunRecording::start(const std::string& path, RecordingOwner owner) {
  std::optional<Failure> failure;
  {
    std::lock_guard lock(mutex_);
    failure = stop_locked();
    if (!failure) failure = start_locked(path, owner);
  }
  report_or_end_run(failure);
}

void RunRecording::stop() {
  std::optional<Failure> failure;
  {
    std::lock_guard lock(mutex_);
    failure = stop_locked();
  }
  report_or_end_run(failure);
  // A signal that came while the recording ran waited for it to be finished;
  // beside a display the display's end sees to it.
  if (int signal_number = caught_ending_signal(); signal_number != 0 && emulated_time_) end_by_signal(signal_number);
}

bool RunRecording::recording() const { return running.load(std::memory_order_relaxed); }

void RunRecording::record(const picture::Frame& frame, std::chrono::steady_clock::time_point captured) {
  std::optional<Failure> failure;
  {
    std::lock_guard lock(mutex_);
    if (!recorder_ || captured < real_start_) return;
    try {
      recorder_->add(frame, std::chrono::duration_cast<microseconds>(captured - real_start_));
    } catch (const std::runtime_error& error) {
      failure = failure_locked(error.what());
    }
  }
  report_from_display(failure);
}

std::string RunRecording::start_or_stop() {
  std::optional<Failure> failure;
  std::string said;
  {
    std::lock_guard lock(mutex_);
    if (ended_) return "";
    if (recorder_) {
      std::string stopped = path_;
      failure = stop_locked();
      if (!failure) said = "recording stopped: " + stopped;
    } else {
      try {
        reserved_path_ = reserve_name(program_name_);
        failure = start_locked(reserved_path_, RecordingOwner::person);
        if (!failure) said = "recording: " + path_;
      } catch (const std::runtime_error& error) {
        std::string line = cannot_write(RecordingOwner::person, program_name_ + "-N.gif", error.what());
        failure = Failure{RecordingOwner::person, line};
      }
    }
  }
  if (failure && failure->owner == RecordingOwner::person) return failure->line;
  report_from_display(failure);
  return said;
}

uint64_t RunRecording::take_refresh(uint64_t cycles) {
  if (int signal_number = caught_ending_signal()) {
    RecordingEnd end = finish_at_end();
    if (!end.line.empty()) std::fprintf(stderr, "%s\n", end.line.c_str());
    end_by_signal(signal_number);
  }
  std::optional<Failure> failure;
  uint64_t next = UINT64_MAX;
  {
    std::lock_guard lock(mutex_);
    if (!recorder_) return UINT64_MAX;
    uint32_t speed = machine::processor_speed();
    try {
      picture::capture_frame(pc_->video, *frame_);
      // Refreshes passed over within one operation would all show this picture.
      recorder_->add(*frame_, microseconds(refresh_microseconds(next_refresh_) - emulated_start_us_));
      next_refresh_ = refresh_after(cycles, speed);
      next = refresh_cycles(next_refresh_, speed);
    } catch (const std::runtime_error& error) {
      failure = failure_locked(error.what());
    }
  }
  report_or_end_run(failure);
  return next;
}

RecordingEnd RunRecording::finish_at_end() {
  std::lock_guard lock(mutex_);
  ended_ = true;
  if (!recorder_) return {};
  RecordingOwner owner = owner_;
  std::string path = path_;
  std::optional<Failure> failure = stop_locked();
  if (failure) return {failure->line, owner != RecordingOwner::person};
  if (owner == RecordingOwner::person) return {"recording stopped: " + path, false};
  return {};
}

std::optional<RunRecording::Failure> RunRecording::start_locked(const std::string& path, RecordingOwner owner) {
  if (ended_) return std::nullopt;
  path_ = path;
  owner_ = owner;
  real_start_ = std::chrono::steady_clock::now();
  emulated_start_us_ = machine::emulated_microseconds();
  try {
    picture::capture_frame(pc_->video, *frame_);
    recorder_ = picture::start_gif_recording(path, *frame_);
  } catch (const std::runtime_error& error) {
    return failure_locked(error.what());
  }
  running = true;
  if (emulated_time_) {
    uint32_t speed = machine::processor_speed();
    next_refresh_ = refresh_after(machine::processor_clock.cycles, speed);
    machine::schedule_event(take_due_refresh, refresh_cycles(next_refresh_, speed));
  }
  return std::nullopt;
}

std::optional<RunRecording::Failure> RunRecording::stop_locked() {
  if (!recorder_) return std::nullopt;
  try {
    picture::capture_frame(pc_->video, *frame_);
    microseconds now = time_locked();
    recorder_->add(*frame_, now);
    recorder_->finish(now);
  } catch (const std::runtime_error& error) {
    return failure_locked(error.what());
  }
  recorder_.reset();
  reserved_path_.clear();
  running = false;
  if (emulated_time_) machine::schedule_event(take_due_refresh, UINT64_MAX);
  return std::nullopt;
}

// Drops the recording, which leaves its path as it was, and says why.
std::optional<RunRecording::Failure> RunRecording::failure_locked(const std::string& reason) {
  recorder_.reset();
  running = false;
  if (emulated_time_) machine::schedule_event(take_due_refresh, UINT64_MAX);
  if (!reserved_path_.empty()) {
    ::unlink(reserved_path_.c_str());
    reserved_path_.clear();
  }
  return Failure{owner_, cannot_write(owner_, path_, reason)};
}

microseconds RunRecording::time_locked() const {
  if (emulated_time_) return microseconds(machine::emulated_microseconds() - emulated_start_us_);
  return std::chrono::duration_cast<microseconds>(std::chrono::steady_clock::now() - real_start_);
}

void RunRecording::report_or_end_run(const std::optional<Failure>& failure) {
  if (!failure) return;
  if (failure->owner == RecordingOwner::person) {
    std::fprintf(stderr, "%s\n", failure->line.c_str());
    return;
  }
  fail(failure->line);
}

void RunRecording::report_from_display(const std::optional<Failure>& failure) {
  if (!failure) return;
  if (failure->owner == RecordingOwner::person) {
    std::fprintf(stderr, "%s\n", failure->line.c_str());
    return;
  }
  request_end(setting_error_status, failure->line);
}

RunRecording& run_recording() {
  static RunRecording recording;
  return recording;
}

bool recording_runs() { return running.load(std::memory_order_relaxed); }

}  // namespace platform
