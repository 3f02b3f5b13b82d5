// Runs the benchmarks, then prints each figure beside its limit, the ratio and
// whether it holds. The exit status is 1 when a ratio is over its limit, when a
// benchmark reports an error, or when a figure is missing from a run of all
// the benchmarks (a run filtered to some of them prints only what it has).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// A figure against its limit: at most so many times as long, or for
// information only when at_most is 0. The limit is another benchmark's time
// measured in the same run, or with limit null a fixed time (limit_seconds) or
// the measured benchmark's own counter of seconds (limit_counter), such as the
// emulated time its iteration stands for.
struct Limit {
  const char* figure;
  const char* measured;
  const char* limit;
  double at_most;
  double limit_seconds = 0;
  const char* limit_counter = nullptr;
};

constexpr double vga_frame_seconds = 1 / 70.086;

const Limit limits[] = {
    {"picshow picture walk, 13111 plots", "picture_walk_through_vga", "picture_walk_plain", 1.5},
    {"effects fill pass, 64321 plots", "fill_pass_through_vga", "fill_pass_plain", 1.5},
    {"picshow palette burst, 2001 registers", "palette_burst_through_vga", "palette_burst_plain", 2.0},
    {"counting delay(0, 50000000)", "counting_wait_through_vga", "counting_wait_plain", 1.2},
    // The copy that keeps a set speed, at full speed beside a display: its
    // count and check of the cycles at every plot cost a third more.
    {"picture walk, paced at full speed", "picture_walk_paced", "picture_walk_plain", 2.0},
    {"fill pass, paced at full speed", "fill_pass_paced", "fill_pass_plain", 2.0},
    {"palette burst, paced at full speed", "palette_burst_paced", "palette_burst_plain", 2.0},
    {"counting delay, paced at full speed", "counting_wait_paced", "counting_wait_plain", 1.2},
    {"window conversion to 1280 x 960", "window_conversion_1280x960", "plain_write_1280x960", 2.0},
    {"  of which the snapshot", "capture_frame", "plain_copy_64000_bytes", 0},
    {"  of which the colours", "palette_conversion", "plain_write_320x200", 0},
    {"  of which the scaling", "scaling_to_1280x960", "plain_write_1280x960", 0},
    {"window conversion to 1920 x 1080", "window_conversion_1920x1080", "plain_write_1920x1080", 2.0},
    {"  of which the scaling to 1440 x 1080", "scaling_to_1920x1080", "plain_write_1920x1080", 0},
    {"headless start and end of facepair", "headless_start", "empty_program_start", 2.0},
    {"tools/dos-cc of a small program", "dos_cc_small_program", "clang_small_program", 3.0},
    {"window conversion of a text screen to 1280 x 960", "text_window_conversion_1280x960", "plain_write_1280x960", 0},
    // Recording and guarding a frame beside the window's own work for it, and
    // within a share of the 1/70.086 s a frame lasts, which the display's
    // thread has for all of it.
    // A still frame is a copy of the frame and a comparison with the last one,
    // about 3 copies (2.9 x on a quiet machine); encoding it would cost tens.
    {"GIF recording, still frames", "recording_still_frames", "plain_copy_64000_bytes", 9},
    {"GIF recording, a moving picture", "recording_moving_picture", nullptr, 0.025, vga_frame_seconds},
    {"GIF recording, palette bursts", "recording_palette_bursts", nullptr, 0.025, vga_frame_seconds},
    {"  a moving picture, to the conversion", "recording_moving_picture", "window_conversion_1280x960", 0},
    {"  palette bursts, to the conversion", "recording_palette_bursts", "window_conversion_1280x960", 0},
    // The guard keeps at every shown size to the share it took when it judged
    // flashes by the whole picture: 80 µs of a frame for the bursts, 55 µs for
    // a flicker.
    {"flash guard, palette bursts at 640 x 480", "flash_guard_palette_bursts_640x480", nullptr, 0.0056,
     vga_frame_seconds},
    {"flash guard, palette bursts at 1280 x 960", "flash_guard_palette_bursts_1280x960", nullptr, 0.0056,
     vga_frame_seconds},
    {"flash guard, palette bursts at 2880 x 2160", "flash_guard_palette_bursts_2880x2160", nullptr, 0.0056,
     vga_frame_seconds},
    {"flash guard, a flicker it shows", "flash_guard_small_flicker", nullptr, 0.004, vga_frame_seconds},
    {"flash guard, a flicker held at 1280 x 960", "flash_guard_flicker_1280x960", nullptr, 0.004, vga_frame_seconds},
    {"flash guard, a flicker held at 2880 x 2160", "flash_guard_flicker_2880x2160", nullptr, 0.004,
     vga_frame_seconds},
    {"  palette bursts, to the conversion", "flash_guard_palette_bursts_1280x960", "window_conversion_1280x960", 0},
    // A DOS program's stores into video memory, and its calls of the platform.
    {"fire pass through 0xA0000000L", "fire_through_far_literal", "fire_plain", 1.2},
    {"fire pass through (char *)0xA0000", "fire_through_flat_address", "fire_plain", 1.2},
    {"fire pass through MK_FP(0xA000, 0)", "fire_through_mk_fp", "fire_plain", 1.2},
    {"fire pass at -O2 through tools/dos-cc's pass, against plain clang", "fire_counted_by_the_pass",
     "fire_built_plainly_by_clang", 1.5},
    // Three times what they take on a quiet machine (4, 8 and 15 ns), which
    // has no plain loop to stand beside them: a lookup of the port's handler
    // and a call, the DAC's index and data for outp, the BIOS's dispatch for int86.
    {"inp of a port", "port_read", nullptr, 1.0, 12e-9},
    {"outp to a port", "port_write", nullptr, 1.0, 24e-9},
    {"outp beside a display, to headless", "port_write_beside_display", "port_write", 1.5},
    {"int86 of a BIOS function", "bios_call", nullptr, 1.0, 45e-9},
    // The wait passes the emulated time to the retrace's edges: a few reads a
    // frame, 49 us of the 14.3 ms it stands for on a quiet machine, three times that.
    {"retrace wait, headless at 386", "retrace_wait_at_386", nullptr, 0.01, 0, "emulated_seconds"},
};

// Keeps each benchmark's best real time per iteration in seconds over its
// repetitions, the least disturbed by the rest of the machine, and its counters;
// prints the runs, or when repeated only their statistics, as usual.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  RecordingReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

  struct Result {
    double seconds = 0;
    int repetitions = 0;
    benchmark::UserCounters counters;
  };

  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> shown;
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate || run.repetitions <= 1) shown.push_back(run);
      if (run.error_occurred) errors[run.run_name.function_name] = run.error_message;
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      Result& result = results[run.run_name.function_name];
      if (result.repetitions == 0 || seconds < result.seconds) result.seconds = seconds;
      ++result.repetitions;
      result.counters = run.counters;
    }
    if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
  }

  std::map<std::string, Result> results;
  // The benchmarks that reported an error, with its message.
  std::map<std::string, std::string> errors;
};

std::string readable_time(double seconds) {
  char text[32];
  if (seconds >= 1) {
    std::snprintf(text, sizeof text, "%.3g s", seconds);
  } else if (seconds >= 1e-3) {
    std::snprintf(text, sizeof text, "%.3g ms", seconds * 1e3);
  } else {
    std::snprintf(text, sizeof text, "%.3g us", seconds * 1e6);
  }
  return text;
}

double counter(const RecordingReporter::Result& result, const char* name) {
  auto found = result.counters.find(name);
  return found == result.counters.end() ? 0 : found->second.value;
}

// Whether the run was asked for only some of the benchmarks.
bool filtered() {
  std::string filter = benchmark::GetBenchmarkFilter();
  return !filter.empty() && filter != "." && filter != "all";
}

// Why a figure that needs the benchmark has none: it failed, or it did not run
// in a run of all the benchmarks; empty when it has one or was filtered out.
std::string why_missing(const RecordingReporter& reporter, const char* name) {
  if (reporter.errors.contains(name)) return std::string(name) + " failed";
  if (!reporter.results.contains(name) && !filtered()) return std::string(name) + " did not run";
  return "";
}

// True when every limit holds and no figure is missing.
bool print_summary(const RecordingReporter& reporter) {
  bool all_hold = true;
  bool headed = false;
  auto head = [&] {
    if (headed) return;
    std::printf("\nBest of each benchmark's repetitions:\n%-36s %11s %11s %9s %9s\n", "Figure", "Measured", "Limit",
                "Ratio", "At most");
    headed = true;
  };
  for (const Limit& limit : limits) {
    std::string missing = why_missing(reporter, limit.measured);
    if (missing.empty() && limit.limit) missing = why_missing(reporter, limit.limit);
    if (!missing.empty()) {
      head();
      std::printf("%-36s MISSING: %s\n", limit.figure, missing.c_str());
      all_hold = false;
      continue;
    }
    auto measured = reporter.results.find(limit.measured);
    if (measured == reporter.results.end()) continue;
    double limit_seconds = limit.limit_seconds;
    if (limit.limit_counter) {
      limit_seconds = counter(measured->second, limit.limit_counter);
    } else if (limit.limit) {
      auto against = reporter.results.find(limit.limit);
      if (against == reporter.results.end()) continue;
      limit_seconds = against->second.seconds;
    }
    head();
    double ratio = measured->second.seconds / limit_seconds;
    std::printf("%-36s %11s %11s %9.3g", limit.figure, readable_time(measured->second.seconds).c_str(),
                readable_time(limit_seconds).c_str(), ratio);
    if (limit.at_most > 0) {
      bool holds = ratio <= limit.at_most;
      all_hold = all_hold && holds;
      std::printf(" %9.3g  %s", limit.at_most, holds ? "holds" : "OVER");
    }
    std::printf("\n");
  }
  for (const auto& [name, error] : reporter.errors) {
    std::printf("FAILED: %s, %s\n", name.c_str(), error.c_str());
    all_hold = false;
  }
  for (const char* name : {"picshow_headless", "picshow_recording_10_seconds", "terminal_paint_80x24",
                           "terminal_paint_160x50", "terminal_paint_160x50_256"}) {
    if (reporter.errors.contains(name) || why_missing(reporter, name).empty()) continue;
    std::printf("MISSING: %s did not run\n", name);
    all_hold = false;
  }
  if (auto run = reporter.results.find("picshow_headless"); run != reporter.results.end()) {
    double frames = counter(run->second, "frames");
    std::printf("\npicshow headless, %.0f frames: %s, %.0f frames a second\n", frames,
                readable_time(run->second.seconds).c_str(), frames / run->second.seconds);
  }
  if (auto run = reporter.results.find("picshow_recording_10_seconds"); run != reporter.results.end()) {
    std::printf("picshow recorded headless for 10 s at 386: %.0f KB, in %s\n", counter(run->second, "bytes") / 1000,
                readable_time(run->second.seconds).c_str());
  }
  for (auto [name, size] : {std::pair{"terminal_paint_80x24", "80 x 24"}, std::pair{"terminal_paint_160x50", "160 x 50"},
                            std::pair{"terminal_paint_160x50_256", "160 x 50 in 256 colours"}}) {
    auto paint = reporter.results.find(name);
    if (paint == reporter.results.end()) continue;
    std::printf("terminal of %s: first frame %.0f bytes, every cell changed %.0f bytes in %s, unchanged %.0f bytes\n",
                size, counter(paint->second, "first_frame_bytes"), counter(paint->second, "changed_frame_bytes"),
                readable_time(paint->second.seconds).c_str(), counter(paint->second, "unchanged_frame_bytes"));
  }
  return all_hold;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return print_summary(reporter) ? 0 : 1;
}
