// Recordings of headless runs, read back with giflib: what each frame shows
// against dumps taken at the same emulated times, the frames' delays against
// the emulated time, and the errors.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "machine/processor.h"
#include "picture/frame.h"
#include "settings/settings.h"
#include "support/gif_reading.h"
#include "support/launch.h"
#include "support/output_files.h"
#include "support/program_run.h"
#include "support/text_screen.h"

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

constexpr uint64_t speed = 33000;
const Environment at_386 = {{"VGA_CPU", "386"}, {"VGA_TIME", "0"}};
// The GIF's time step.
constexpr microseconds step = milliseconds(20);

Environment with(Environment settings, const Environment& more) {
  settings.insert(settings.end(), more.begin(), more.end());
  return settings;
}

std::string joined(const std::vector<std::string>& tokens) {
  std::string script;
  for (const std::string& token : tokens) script += (script.empty() ? "" : " ") + token;
  return script;
}

// The emulated time at a headless run's end, from its trace: the cycles of its
// operations at the set speed, and the milliseconds it waited.
microseconds emulated_time(const ProgramRun& run) {
  uint64_t cycles = 0;
  uint64_t waited_ms = 0;
  for (const std::string& line : run.trace) {
    if (line.starts_with("cycles ")) cycles = std::stoull(line.substr(7));
    if (line.starts_with("wait ")) waited_ms += std::stoull(line.substr(5));
    if (line.starts_with("delay ")) waited_ms += std::stoull(line.substr(6));
  }
  EXPECT_NE(cycles, 0u) << "no cycles in the trace";
  return microseconds(cycles * 1000 / speed + waited_ms * 1000);
}

// The emulated time at which the token at index is read: the run of the
// script up to it runs out there. Its dumps and recordings go elsewhere.
microseconds time_of_token(const std::string& program, const std::vector<std::string>& tokens, size_t index) {
  std::vector<std::string> prefix(tokens.begin(), tokens.begin() + index + 1);
  for (std::string& token : prefix) {
    if (token.starts_with("dump:")) token = "dump:" + scratch_path("prefix.dump");
    if (token.starts_with("record:")) token = "record:" + scratch_path("prefix.gif");
  }
  ProgramRun run = run_program(program, joined(prefix), at_386);
  EXPECT_EQ(run.status, 3) << run.error_output;
  return emulated_time(run);
}

picture::Frame frame_of(const Dump& dump) {
  picture::Frame frame;
  frame.mode = dump.mode;
  std::copy(dump.window.begin(), dump.window.begin() + frame.pixels.size(), frame.pixels.begin());
  frame.palette = dump.dac;
  return frame;
}

// What is wrong with the image the player shows against the dump: its colour
// table, its indices where it lies, the colours of the whole screen; empty when nothing.
std::string mismatch(const Gif& gif, const GifPlayer& player, const Dump& dump) {
  picture::Frame frame = frame_of(dump);
  const GifImage& image = gif.images[player.image()];
  if (image.colours != colours_of(frame)) return "other colours in the table";
  for (int row = 0; row < image.area.height; ++row) {
    for (int column = 0; column < image.area.width; ++column) {
      int offset = (image.area.top + row) * picture::picture_width + image.area.left + column;
      if (image.indices[row * image.area.width + column] != frame.pixels[offset]) {
        return "index " + std::to_string(image.indices[row * image.area.width + column]) + " at " +
               std::to_string(offset) + " instead of " + std::to_string(frame.pixels[offset]);
      }
    }
  }
  picture::RgbPicture expected;
  picture::to_rgb(frame, expected);
  if (player.canvas() != expected) return "the screen shows other colours";
  return "";
}

bool all_black(const picture::RgbPicture& canvas) {
  return std::all_of(canvas.data(), canvas.data() + canvas.size(), [](uint32_t colour) { return colour == 0; });
}

// A GIF lasts as long as what it recorded: within 10 ms, and its last picture
// at least one step however short it was.
void expect_length(const Gif& gif, microseconds recorded) {
  microseconds length = gif_length(gif);
  EXPECT_GE(length, recorded - milliseconds(10)) << "recorded " << recorded.count() << " us";
  EXPECT_LE(length, recorded + milliseconds(10) + step) << "recorded " << recorded.count() << " us";
}

struct Case {
  const char* program;
  // "dump:" alone stands for a dump to a file of the case's own.
  std::vector<std::string> tokens;
};

// Each dump comes after a wait of 40 ms of emulated time, or after a counted
// wait of the program's own: the screen was still since before the refresh
// that the last 20 ms step before it shows.
const Case cases[] = {
    {"picshow",
     {"wait:40", "dump:", "a", "idle:5", "wait:40", "dump:", "idle:6", "wait:40", "dump:", "down", "idle:3", "wait:40",
      "dump:", "esc", "x"}},
    {"facepair",
     {"wait:40", "dump:", "down", "wait:40", "dump:", "D", "wait:40", "dump:", "right", "R", "wait:40", "dump:", "esc",
      "x"}},
    // The colour bands of the last effect, each held for a counted wait of 0.7 s.
    {"effects", {"esc", "esc", "esc", "esc", "esc", "esc", "idle:1", "dump:", "idle:2", "dump:", "esc"}},
};

TEST(Recording, EachFrameShowsTheScreenAtItsEmulatedTime) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    std::vector<std::string> tokens = c.tokens;
    std::vector<size_t> dumps;
    for (size_t index = 0; index < tokens.size(); ++index) {
      if (tokens[index] != "dump:") continue;
      tokens[index] += scratch_path("at-" + std::to_string(dumps.size()) + ".dump");
      dumps.push_back(index);
    }
    std::string path = scratch_path("recording.gif");
    ProgramRun run = run_program(c.program, joined(tokens), with(at_386, {{"VGA_RECORD", path}}));
    ASSERT_EQ(run.status, 0) << run.error_output;
    EXPECT_EQ(run.trace.front(), "record " + path);
    Gif gif = decode_gif(path);
    ASSERT_FALSE(gif.images.empty());

    GifPlayer player(gif);
    EXPECT_TRUE(all_black(player.canvas())) << "the run starts in text mode";
    for (size_t number = 0; number < dumps.size(); ++number) {
      SCOPED_TRACE("dump " + std::to_string(number));
      microseconds at = time_of_token(c.program, tokens, dumps[number]);
      // The last step whose middle comes before the dump.
      int64_t last_step = (at - step / 2 - microseconds(1)) / step;
      ASSERT_TRUE(player.play_to(last_step * step)) << "the recording ends before " << at.count() << " us";
      Dump dump = read_dump(tokens[dumps[number]].substr(5));
      EXPECT_EQ(mismatch(gif, player, dump), "") << "image " << player.image() << " from "
                                                 << player.image_start().count() << " us, dump at " << at.count();
    }
    expect_length(gif, emulated_time(run));
  }
}

// At 100 cycles a millisecond picshow's first picture walk takes 13 s, a
// plot a millisecond: each refresh shows 14 or 15 more of its 13111 pixels.
// Each 20 ms step of the GIF must show the picture of the last refresh that
// came before the step's middle, taken when the cycle count reached that
// refresh: every plot whose cycles were spent before it, no later one.
TEST(Recording, EachRefreshIsTakenWhenTheCyclesReachIt) {
  constexpr uint64_t cycles_per_ms = 100;
  constexpr uint64_t walk_start = machine::cost::mode_switch + 256 * machine::cost::set_dac_register;
  constexpr uint64_t walk_plots = 13111;
  std::string path = scratch_path("recording.gif");
  std::string walked = scratch_path("walked.dump");
  ProgramRun run = run_program("picshow", "dump:" + walked + " esc esc x",
                               {{"VGA_CPU", std::to_string(cycles_per_ms)}, {"VGA_RECORD", path}, {"VGA_TIME", "0"}});
  ASSERT_EQ(run.status, 0) << run.error_output;
  picture::Frame whole = frame_of(read_dump(walked));
  // The walk's places in order: 115 rows of 114 from row 1, column 1, and one more plot at the start of row 116.
  std::vector<int> places;
  for (uint64_t plot = 0; plot < walk_plots; ++plot) {
    uint64_t row = plot < walk_plots - 1 ? 1 + plot / 114 : 116;
    uint64_t column = plot < walk_plots - 1 ? 1 + plot % 114 : 1;
    places.push_back(static_cast<int>(row * picture::picture_width + column));
  }
  // A plot's cycles are spent before its store, so a refresh that its cycles reach comes before it.
  auto stored_plots = [&](uint64_t cycles) -> uint64_t {
    if (cycles <= walk_start) return 0;
    return std::min(walk_plots, (cycles - walk_start + 99) / 100 - 1);
  };

  Gif gif = decode_gif(path);
  GifPlayer player(gif);
  size_t checked_image = SIZE_MAX;
  picture::RgbPicture expected;
  for (int64_t number = 0; number * step < milliseconds(13400); ++number) {
    microseconds middle = number * step + step / 2;
    // The last refresh before the middle, and the count at which it was taken.
    uint64_t refresh = (uint64_t(middle.count()) * 70086 + 999'999'999) / 1'000'000'000 - 1;
    uint64_t cycles = (refresh * cycles_per_ms * 1'000'000 + 70085) / 70086;
    picture::Frame frame = whole;
    frame.pixels.fill(0);
    for (uint64_t plot = 0; plot < stored_plots(cycles); ++plot) frame.pixels[places[plot]] = whole.pixels[places[plot]];
    // A recording shows text mode as a black 320 x 200 screen.
    if (cycles <= machine::cost::mode_switch) frame.mode = machine::text_mode;
    expected = picture::RgbPicture();
    if (!frame.text()) picture::to_rgb(frame, expected);
    ASSERT_TRUE(player.play_to(number * step));
    ASSERT_TRUE(player.canvas() == expected) << "step " << number << ": not the " << stored_plots(cycles)
                                             << " plots before refresh " << refresh << " at cycle " << cycles;
    const GifImage& image = gif.images[player.image()];
    if (player.image() == checked_image || frame.mode != machine::graphics_mode) continue;
    checked_image = player.image();
    for (int row = 0; row < image.area.height; ++row) {
      for (int column = 0; column < image.area.width; ++column) {
        int offset = (image.area.top + row) * picture::picture_width + image.area.left + column;
        ASSERT_EQ(image.indices[row * image.area.width + column], frame.pixels[offset]) << "step " << number;
      }
    }
  }
}

TEST(Recording, AStillScreenIsOneLongFrame) {
  std::string path = scratch_path("recording.gif");
  ProgramRun run = run_program("facepair", "wait:3000 esc x", with(at_386, {{"VGA_RECORD", path}}));
  ASSERT_EQ(run.status, 0) << run.error_output;
  Gif gif = decode_gif(path);
  // About 210 refreshes while facepair waits for its first key.
  EXPECT_LT(gif.images.size(), 10u);
  int longest = 0;
  for (const GifImage& image : gif.images) longest = std::max(longest, image.delay);
  EXPECT_GE(longest, 296);
  expect_length(gif, emulated_time(run));
}

TEST(Recording, TheSameScriptAndSettingsGiveTheSameBytes) {
  const std::string script = "wait:200 a idle:40 down idle:20 c idle:10 esc x";
  std::vector<std::string> recordings;
  for (const char* name : {"first.gif", "second.gif"}) {
    std::string path = scratch_path(name);
    ProgramRun run = run_program("picshow", script, with(at_386, {{"VGA_RECORD", path}}));
    ASSERT_EQ(run.status, 0) << run.error_output;
    recordings.push_back(file_contents(path));
  }
  // The palette bursts change every colour several times.
  EXPECT_GT(recordings[0].size(), 50000u);
  EXPECT_TRUE(recordings[0] == recordings[1]);
}

TEST(Recording, TheScriptStartsAndStopsRecordings) {
  std::string a = scratch_path("a.gif"), b = scratch_path("b.gif"), c = scratch_path("c.gif");
  // Each recording starts on a screen that stays still for a step, and a
  // stopped one ends on such a screen; the last stops at the run's end.
  std::vector<std::string> tokens = {"wait:100", "record:" + a, "dump:" + scratch_path("a0.dump"), "wait:20",
                                     "down", "wait:200", "dump:" + scratch_path("a1.dump"), "stop",
                                     "D", "wait:50", "record:" + b, "dump:" + scratch_path("b0.dump"),
                                     "wait:20", "right", "wait:60", "record:" + c,
                                     "dump:" + scratch_path("c0.dump"), "wait:20", "esc", "x"};
  ProgramRun run = run_program("facepair", joined(tokens), at_386);
  ASSERT_EQ(run.status, 0) << run.error_output;
  std::vector<std::string> recording_lines;
  for (const std::string& line : run.trace) {
    if (line.starts_with("record ") || line == "stop") recording_lines.push_back(line);
  }
  EXPECT_EQ(recording_lines, (std::vector<std::string>{"record " + a, "stop", "record " + b, "record " + c}));

  struct Recorded {
    std::string path;
    // The dumps taken as it started and as it stopped, by their tokens.
    size_t first;
    size_t last;
  };
  // The last ends back in text mode.
  const Recorded recorded[] = {{a, 2, 6}, {b, 11, 16}, {c, 16, tokens.size()}};
  for (const Recorded& recording : recorded) {
    SCOPED_TRACE(recording.path);
    Gif gif = decode_gif(recording.path);
    ASSERT_FALSE(gif.images.empty());
    GifPlayer player(gif);
    EXPECT_EQ(mismatch(gif, player, read_dump(tokens[recording.first].substr(5))), "") << "the first image";
    microseconds start = time_of_token("facepair", tokens, recording.first);
    microseconds end = recording.last < tokens.size() ? time_of_token("facepair", tokens, recording.last)
                                                      : emulated_time(run);
    expect_length(gif, end - start);
    player.play_to(gif_length(gif));
    if (recording.last < tokens.size()) {
      EXPECT_EQ(mismatch(gif, player, read_dump(tokens[recording.last].substr(5))), "") << "the last image";
    } else {
      // Text mode after the mode switch on mode 13h's canvas: blank but for
      // the cursor's underline in the top left cell (every other line, every 2.25th dot).
      const picture::RgbPicture& canvas = player.canvas();
      EXPECT_FALSE(all_black(canvas)) << "no cursor in the last image";
      for (int offset = 0; offset < static_cast<int>(canvas.size()); ++offset) {
        bool in_first_cell = offset / canvas.width() < 8 && offset % canvas.width() < 4;
        if (!in_first_cell) ASSERT_EQ(canvas[offset], 0u) << "the last image at " << offset;
      }
    }
  }
}

// A program that starts in text mode, recorded whole: text mode's 720 × 400
// as shots show it, and mode 13h's picture doubled and centred between black bars.
TEST(Recording, TextModeShowsAsShotsDoAndMode13hLiesBetweenBlackBars) {
  std::string path = scratch_path("menu.gif");
  std::string cells_path = scratch_path("menu.text");
  std::vector<std::string> tokens = {"wait:100", "text:" + cells_path, "wait:40", "1", "wait:40",
                                     "dump:" + scratch_path("pictures.dump"), "x", "wait:40", "esc"};
  ProgramRun run = run_program("menu", joined(tokens), with(at_386, {{"VGA_RECORD", path}}));
  ASSERT_EQ(run.status, 0) << run.error_output;
  Gif gif = decode_gif(path);
  ASSERT_EQ(gif.width, picture::text_picture_width);
  ASSERT_EQ(gif.height, picture::text_picture_height);
  GifPlayer player(gif);
  auto play_to_token = [&](size_t index) {
    microseconds at = time_of_token("menu", tokens, index);
    int64_t last_step = (at - step / 2 - microseconds(1)) / step;
    return player.play_to(last_step * step);
  };

  // The menu's cells; the cursor's cell may differ, as the cells do not say where it is.
  ASSERT_TRUE(play_to_token(1));
  std::vector<uint32_t> menu = text_picture(read_cells(cells_path), TextLook{});
  std::vector<int> differing_cells;
  for (int offset = 0; offset < text_width * text_height; ++offset) {
    if (player.canvas()[offset] == menu[offset]) continue;
    int cell = offset / text_width / 16 * 80 + offset % text_width / 9;
    if (std::find(differing_cells.begin(), differing_cells.end(), cell) == differing_cells.end()) {
      differing_cells.push_back(cell);
    }
  }
  EXPECT_LE(differing_cells.size(), 1u) << "the menu differs in " << differing_cells.size() << " cells";

  ASSERT_TRUE(play_to_token(5));
  picture::RgbPicture pictures;
  picture::to_rgb(frame_of(read_dump(tokens[5].substr(5))), pictures);
  int wrong = 0;
  for (int row = 0; row < text_height; ++row) {
    for (int column = 0; column < text_width; ++column) {
      int x = column - 40;
      uint32_t expected = x >= 0 && x < 640 ? pictures[row / 2 * picture::picture_width + x / 2] : 0;
      wrong += player.canvas()[row * text_width + column] != expected;
    }
  }
  EXPECT_EQ(wrong, 0) << "dots other than mode 13h's picture doubled between black bars";
}

TEST(Recording, ARecordingThatCannotBeWrittenEndsTheRunWithOneLine) {
  struct Failure {
    const char* name;
    std::string keys;
    Environment settings;
    std::string message;
    // Whether the program got as far as its first mode switch.
    bool started;
  };
  const std::string no_speed = " without a display, whose frames are taken at emulated times; set VGA_CPU to 8086, "
                                "286, 386, 486 or a number of emulated cycles per millisecond\n";
  const Failure failures[] = {
      {"a folder that is not there", "esc x", with(at_386, {{"VGA_RECORD", "/nonexistent-folder/x.gif"}}),
       "VGA_RECORD: cannot write the recording '/nonexistent-folder/x.gif': No such file or directory\n", false},
      {"a token's folder that is not there", "a record:/nonexistent-folder/x.gif esc x", at_386,
       "VGA_KEYS: cannot write the recording '/nonexistent-folder/x.gif': No such file or directory\n", true},
      {"a full disk", "a idle:20 esc x", with(at_386, {{"VGA_RECORD", "/dev/full"}}),
       "VGA_RECORD: cannot write the recording '/dev/full': No space left on device\n", true},
      {"no speed", "esc x", {{"VGA_RECORD", "x.gif"}}, "VGA_RECORD: no set speed for the recording 'x.gif'" + no_speed,
       false},
      {"a token and full speed", "a record:x.gif esc", {{"VGA_CPU", "max"}},
       "VGA_KEYS: no set speed for the recording 'x.gif' (token 2, column 3)" + no_speed, false},
  };
  for (const Failure& failure : failures) {
    SCOPED_TRACE(failure.name);
    ProgramRun run = run_program("picshow", failure.keys, failure.settings);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.error_output, failure.message);
    EXPECT_EQ(lines_starting(run.trace, "mode").empty(), !failure.started);
  }
}

TEST(Recording, AFailureOnTheWayLeavesWhatThePathHeld) {
  struct Failure {
    const char* name;
    std::string keys;
    bool by_setting;
    std::string prefix;
  };
  const Failure failures[] = {
      {"the setting's", "a idle:400 esc x", true, "VGA_RECORD"},
      {"a token's", "a record:PATH idle:400 esc x", false, "VGA_KEYS"},
  };
  for (const Failure& failure : failures) {
    SCOPED_TRACE(failure.name);
    std::string path = scratch_path("old.gif");
    std::ofstream(path) << "the old recording";
    std::string keys = failure.keys;
    if (size_t at = keys.find("PATH"); at != std::string::npos) keys.replace(at, 4, path);
    Environment settings = at_386;
    if (failure.by_setting) settings.emplace_back("VGA_RECORD", path);
    ProgramRun run;
    {
      // Every palette burst takes tens of kilobytes; the trace stays well under.
      FileSizeLimit limit(200000);
      run = run_program("picshow", keys, settings);
    }
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.error_output,
              failure.prefix + ": cannot write the recording " + platform::quoted(path) + ": File too large\n");
    EXPECT_EQ(file_contents(path), "the old recording");
    std::string folder = std::filesystem::path(path).parent_path().string();
    EXPECT_EQ(names_in(folder), (std::vector<std::string>{"old.gif", "picshow.stderr", "picshow.trace"}));
  }
}

// A field of /proc/PID/status, such as ShdPnd (the signals waiting for the
// whole process) or State; empty once the process is gone.
std::string process_status(pid_t process, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(process) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field + ":", 0) == 0) return line.substr(field.size() + 1);
  }
  return "";
}

// Polls, with a bound that only a hang reaches; false when it was reached.
template <typename Condition>
bool eventually(Condition condition) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(milliseconds(1));
  }
  return true;
}

TEST(Recording, OneHangUpIsOneRequestHoweverManySighupsCarryIt) {
  // A terminal closed under an interactive shell sends two back to back, the
  // shell's and the system's. The recording goes to a FIFO that is not read
  // meanwhile, so that the run is held in its write while both come.
  std::string fifo = scratch_path("hang-up.fifo");
  std::filesystem::remove(fifo);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  Launch launch;
  launch.program = "picshow";
  launch.settings = with(at_386, {{"VGA_DISPLAY", "none"}, {"VGA_KEYS", "a idle:4294967295"}, {"VGA_RECORD", fifo}});
  launch.error_path = scratch_path("hang-up.stderr");
  pid_t child = start_program(launch);
  ASSERT_GT(child, 0);
  int reader = open(fifo.c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);
  // Headless the run never sleeps but in a write to a full pipe.
  EXPECT_TRUE(eventually([&] { return process_status(child, "State").find("S (sleeping)") != std::string::npos; }));
  kill(child, SIGHUP);
  EXPECT_TRUE(eventually([&] { return (std::stoull("0" + process_status(child, "ShdPnd"), nullptr, 16) & 1) == 0; }));
  kill(child, SIGHUP);
  std::string recorded;
  char buffer[65536];
  for (ssize_t count; (count = read(reader, buffer, sizeof buffer)) > 0;) recorded.append(buffer, size_t(count));
  close(reader);
  int status = wait_for_program(child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP) << "status " << status << ": "
                                                                  << file_contents(launch.error_path);
  std::string copy = scratch_path("hang-up.gif");
  std::ofstream(copy, std::ios::binary) << recorded;
  EXPECT_FALSE(decode_gif(copy).images.empty());
}

}  // namespace
