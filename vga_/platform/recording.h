#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "display/display.h"
#include "picture/frame.h"
#include "picture/gif_recorder.h"
#include "settings/key_script.h"

namespace platform {

// Who started a recording, which decides how a failure to write it is told:
// VGA_RECORD's and the key script's end the run with one line and status 2, a
// person's is one line and the run goes on.
enum class RecordingOwner { setting, key_script, person };

// What the run's end leaves to say of its recording, once the display has closed.
struct RecordingEnd {
  std::string line;
  // The recording was the run's own and is lost: the run ends with status 2.
  bool failed = false;
};

// The run's recording as an animated GIF, at most one at a time. Beside a
// display it holds the frames the display captures, at their real times.
// Without one it holds the screen at every refresh of the emulated VGA (70.086
// times a second of emulated time), taken on the program's thread when the
// cycle count reaches it, so that the same script and settings give the same
// bytes on any machine. Each recording begins with the screen as it stands
// when it starts and ends with the screen as it stands when it stops. Any
// thread may call any member.
class RunRecording final : public display::FrameRecorder, public ScriptRecorder {
 public:
  // Before any recording: the machine shown, the name for a person's
  // recordings, and whether time is the emulated one (a run without display).
  void set_up(machine::Machine& pc, const std::string& program_name, bool emulated_time);

  // Starts recording to path, finishing any recording that runs first. A path
  // that cannot be written is told as the owner's failure.
  void start(const std::string& path, RecordingOwner owner);

  // A key script's record and stop.
  void start(const std::string& path) override { start(path, RecordingOwner::key_script); }
  void stop() override;

  bool recording() const override;
  // A frame taken before the recording started (just before another thread
  // started it) is left out.
  void record(const picture::Frame& frame, std::chrono::steady_clock::time_point captured) override;
  std::string start_or_stop() override;

  // Headless: the refresh due at the count has come; returns the count of the next.
  uint64_t take_refresh(uint64_t cycles);

  // The run ends: finishes the recording that runs. Nothing may start after.
  RecordingEnd finish_at_end();

 private:
  struct Failure {
    RecordingOwner owner;
    std::string line;
  };

  // With the mutex held. Each returns the failure it met, if any.
  std::optional<Failure> start_locked(const std::string& path, RecordingOwner owner);
  std::optional<Failure> stop_locked();
  std::optional<Failure> failure_locked(const std::string& reason);
  std::chrono::microseconds time_locked() const;
  // Tells a failure met where the run may end at once (on the program's thread,
  // or at the start): the run's own recordings end it, a person's is one line.
  void report_or_end_run(const std::optional<Failure>& failure);
  // The same on the display's thread, which asks for the run's end.
  void report_from_display(const std::optional<Failure>& failure);

  mutable std::mutex mutex_;
  machine::Machine* pc_ = nullptr;
  std::string program_name_;
  bool emulated_time_ = false;
  bool ended_ = false;
  std::unique_ptr<picture::GifRecorder> recorder_;
  std::string path_;
  RecordingOwner owner_ = RecordingOwner::setting;
  // The name a person's recording holds with an empty file until it is put there.
  std::string reserved_path_;
  // When the recording started: real time beside a display, emulated otherwise.
  std::chrono::steady_clock::time_point real_start_;
  uint64_t emulated_start_us_ = 0;
  // Headless: the number of the next refresh to take, counted from the start of the run.
  uint64_t next_refresh_ = 0;
  std::unique_ptr<picture::Frame> frame_ = std::make_unique<picture::Frame>();
};

// The run's one recording.
RunRecording& run_recording();

// Whether a recording runs; safe in a signal handler.
bool recording_runs();

}  // namespace platform
