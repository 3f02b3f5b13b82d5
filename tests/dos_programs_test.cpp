// Programs of our own written in the style of the DOS era (tests/dos_programs/),
// each around one idiom of that era's programs, built by tools/dos-cc as a
// person's program would be. Each runs headless from a key script at a fixed
// calendar time, and its shot, dump, trace and standard output must be those
// checked in under tests/golden/. With VGA_REGENERATE_GOLDEN=1 the runs write
// them there anew instead and skip (see HACKING.md); a few of those files are
// held besides against what their programs' sources say they must show.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "machine/processor.h"
#include "support/launch.h"
#include "support/output_files.h"
#include "support/png_reading.h"
#include "support/program_run.h"

namespace {

// The calendar time of every run, in seconds since 1970 in UTC.
constexpr long long golden_time = 760000000;

struct GoldenRun {
  std::string program;
  // Writes on the way what it names of the shot program.png, the dump
  // program.dump and the text cells program.text; each is compared.
  std::string keys;
  Environment settings;
  int status = 0;
};

std::ostream& operator<<(std::ostream& out, const GoldenRun& run) { return out << run.program; }

const GoldenRun golden_runs[] = {
    // Video memory through the far literal and the flat address, the DAC through its ports, the retrace wait.
    {"fire", "idle:40 shot:fire.png dump:fire.dump x", {{"VGA_CPU", "386"}}},
    // Double buffering in the far heap, copied to MK_FP(0xA000, 0) with _fmemcpy; C++ and iostream.h.
    {"buffer", "up up left shot:buffer.png dump:buffer.dump esc", {}},
    // Dots through INT 10h AH 0Ch and 0Dh, after a VESA call this PC lacks.
    {"plot", "shot:plot.png dump:plot.dump x", {}},
    // geninterrupt with the pseudo-registers: the mode, DAC registers, characters and the teletype.
    {"genint", "shot:genint.png dump:genint.dump x", {}},
    // Extended keys through getch: 0, then the scan code.
    {"keys", "up up left home home f1 a B right shot:keys.png dump:keys.dump esc", {}},
    // A loop timed by the tick count at 0040:006C, read through a far literal, INT 1Ah and peek.
    {"ticks", "shot:ticks.png dump:ticks.dump x", {{"VGA_CPU", "386"}}},
    // Handlers on INT 08h and 1Ch, the timer sped up through its ports, the BIOS's handler chained to.
    {"timer", "idle:200 shot:timer.png dump:timer.dump x", {}},
    // Tones through the timer's channel 2 and port 61h, and through sound().
    {"tone", "shot:tone.png dump:tone.dump x", {{"VGA_CPU", "386"}}},
    // The DAC read back through 3C7h, a half-written register, the pixel mask.
    {"dacread", "x shot:dacread.png dump:dacread.dump x", {}},
    // printf, puts, putchar and cputs in mode 13h, scrolling, and on standard output.
    {"print", "shot:print.png dump:print.dump x", {}},
    // Microsoft's inline assembly: INT, OUT with LOOP, IN in a retrace wait.
    {"asmmode", "shot:asmmode.png dump:asmmode.dump q", {}},
    // The BIOS data area: the video mode, the keyboard buffer's head and tail; port 60h.
    {"biosdata", "a b,c idle:1 shot:biosdata.png dump:biosdata.dump esc", {}},
    // DOS's functions through intdos and intdosx, the mouse driver's reset, a status through AH 4Ch.
    {"dosfunc", "shot:dosfunc.png dump:dosfunc.dump y", {}, 3},
    // The ROM font through intr's REGPACK and a far literal; DAC blocks through int86x's ES:DX.
    {"romfont", "shot:romfont.png dump:romfont.dump x", {}},
    // scanf's line typed at the keyboard, echoed on the screen, Backspace rubbing out.
    {"ask", "1 2 backspace 5 enter T i m enter shot:ask.png dump:ask.dump enter", {}},
    // A menu in text mode through conio, a choice read with getche, mode 13h and back, bright backgrounds.
    {"menu", "text:menu.text 1 dump:menu.dump x 2 shot:menu.png esc"},
    // Lines typed in text mode: scanf, gets, fgets, INT 21h AH 0Ah with Esc and a full buffer, AH 01h.
    {"number",
     "1 2 backspace 7 enter A d a enter P a r i s enter h e l l o w o r l d s esc w o r d enter k "
     "text:number.text shot:number.png dump:number.dump x",
     {}},
    // printf scrolling, INT 10h AH 06h, 07h, 08h, 09h, 0Ah and 13h, conio's window scrolling.
    {"scroll", "x text:scroll.text shot:scroll.png dump:scroll.dump x"},
    // The mouse polled in mode 13h: strokes where the left button is held, a colour picked, the arrow pointer.
    {"paint",
     "mouse:100,100 press:left mouse:200,150 mouse:300,50 release:left mouse:500,120 press:left mouse:560,180 "
     "release:left mouse:50,5 press:left release:left mouse:60,30 press:left mouse:100,40 release:left "
     "shot:paint.png dump:paint.dump x",
     {}},
    // The mouse's event handler in text mode, the limits and the set place, the press counts and the motion.
    {"clicks",
     "mouse:80,60 press:left release:left mouse:600,190 press:right release:right mouse:0,0 press:left "
     "mouse:200,100 release:left idle:3 shot:clicks.png dump:clicks.dump x x text:clicks.text x x",
     {}},
    // What the BIOS and DOS report of the PC: equipment, memory, the data area, fonts, palette, version.
    {"biosinfo", "shot:biosinfo.png dump:biosinfo.dump text:biosinfo.text x"},
    // INT 16h AH 00h/01h passing over F11 and F12, the grey keys; the mouse driver as loaded, AX 0Ah, 21h.
    {"keymouse",
     "f11,f12,a f11,f12,b grey-up,grey-enter,grey-slash grey-up,grey-enter,grey-slash idle:1 "
     "shot:keymouse.png dump:keymouse.dump text:keymouse.text x idle:1 x",
     {}},
    // The CRTC's cursor lines after INT 10h AH 01h and in mode 13h, the DAC's index after its blocks, DAC 64-255.
    {"vgastate", "shot:vgastate.png dump:vgastate.dump text:vgastate.text x"},
    // Two clocks in one loop: retraces counted by the tick count at 0040:006C, timer edges at port 61h beside 3DAh.
    {"polls", "shot:polls.png dump:polls.dump x", {}},
    // A loop that calls nothing waits on a flag that a 1Ch handler sets; the turns it makes in 36 ticks.
    {"tickwait", "", {{"VGA_CPU", "386"}}},
    // An INT 08h handler at 1000 Hz chaining to the BIOS's, counted over 18 of the BIOS's ticks.
    {"fastclock", "", {{"VGA_CPU", "8086"}}},
    // A computation that calls nothing, timed by the BIOS's tick.
    {"compute", "", {{"VGA_CPU", "286"}}},
};

// The goldens checked in, or for a test of their regeneration a copy of them
// named by DOS_PROGRAMS_GOLDEN_DIR.
std::string golden_folder() {
  const char* copy = std::getenv("DOS_PROGRAMS_GOLDEN_DIR");
  return copy ? copy : GOLDEN_DIR;
}

bool regenerating() {
  const char* value = std::getenv("VGA_REGENERATE_GOLDEN");
  return value && std::string(value) == "1";
}

// Continuous integration sets CI (to true); there the runs are held against
// the files checked in, never written over them.
bool in_continuous_integration() {
  const char* value = std::getenv("CI");
  return value && *value && std::string(value) != "false" && std::string(value) != "0";
}

// The line where two texts first differ, for a failure to show.
std::string first_different_line(const std::string& actual, const std::string& expected) {
  std::istringstream actual_lines(actual);
  std::istringstream expected_lines(expected);
  std::string a;
  std::string e;
  for (int line = 1;; ++line) {
    bool more_actual = static_cast<bool>(std::getline(actual_lines, a));
    bool more_expected = static_cast<bool>(std::getline(expected_lines, e));
    if (!more_actual && !more_expected) return "the same lines, in other bytes";
    if (a != e || more_actual != more_expected) {
      return "line " + std::to_string(line) + ": '" + (more_actual ? a : "(none)") + "', checked in '" +
             (more_expected ? e : "(none)") + "'";
    }
  }
}

TEST(DosProgramFault, WritesTheTraceAndOneLineThatSaysWhereBeforeTheSignalEndsIt) {
  // A sanitizer build's own report would take the fault instead.
  const char* options = std::getenv("ASAN_OPTIONS");
  const Environment sanitizers_leaving_faults = {
      {"ASAN_OPTIONS", std::string(options ? options : "") + ":handle_segv=0"}};
  struct Case {
    const char* program;
    const char* keys;
    std::string last_traced;
    std::string line_start;
    std::string line_end;
  };
  const Case cases[] = {
      {"farpoke", "", "unsupported int 10 ax=4f02",
       "farpoke: SIGSEGV, a memory fault at 0x12340000, where the far literal 0x12340000L (1234:0000) would point: ",
       "; MK_FP(0x1234, 0x0000) reaches it\n"},
      {"deep", "x", "getch 120", "deep: SIGSEGV, a memory fault at 0x7", ": the stack ran out (a recursion without end?)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    ProgramRun run = run_program(c.program, c.keys, sanitizers_leaving_faults);
    EXPECT_EQ(run.status, 128 + SIGSEGV);
    EXPECT_EQ(run.trace.empty() ? "" : run.trace.back(), c.last_traced);
    EXPECT_TRUE(run.error_output.starts_with(c.line_start) && run.error_output.ends_with(c.line_end) &&
                std::count(run.error_output.begin(), run.error_output.end(), '\n') == 1)
        << run.error_output;
  }
}

class DosProgramRun : public testing::TestWithParam<GoldenRun> {};

TEST_P(DosProgramRun, MatchesTheRunCheckedIn) {
  const GoldenRun& run = GetParam();
  if (regenerating()) {
    ASSERT_FALSE(in_continuous_integration()) << "VGA_REGENERATE_GOLDEN=1 is refused with CI=" << std::getenv("CI")
                                              << ": the goldens are not rewritten there";
  }
  std::string folder = std::filesystem::path(scratch_path("run")).parent_path().string();
  Launch launch;
  launch.program = run.program;
  launch.folder = folder;
  launch.settings = {{"VGA_DISPLAY", "none"}, {"VGA_KEYS", run.keys}, {"VGA_TRACE", run.program + ".trace"},
                     {"VGA_TIME", std::to_string(golden_time)}, {"TZ", "UTC"}};
  launch.settings.insert(launch.settings.end(), run.settings.begin(), run.settings.end());
  launch.output_path = folder + "/" + run.program + ".out";
  launch.error_path = folder + "/" + run.program + ".err";
  pid_t child = start_program(launch);
  ASSERT_GE(child, 0);
  EXPECT_EQ(shell_status(wait_for_program(child)), run.status);
  EXPECT_EQ(file_contents(launch.error_path), "");

  std::vector<std::string> extensions;
  auto written_by_the_keys = [&](const std::string& token, const std::string& extension) {
    if (run.keys.find(token + run.program + extension) != std::string::npos) extensions.push_back(extension);
  };
  written_by_the_keys("shot:", ".png");
  written_by_the_keys("dump:", ".dump");
  extensions.insert(extensions.end(), {".trace", ".out"});
  written_by_the_keys("text:", ".text");
  std::string rewritten;
  for (const std::string& extension : extensions) {
    std::string name = run.program + extension;
    std::string produced_path = folder + "/" + name;
    if (!std::filesystem::exists(produced_path)) {
      ADD_FAILURE() << name << " was not written";
      continue;
    }
    std::string produced = file_contents(produced_path);
    std::string golden_path = golden_folder() + "/" + name;
    bool golden_there = std::filesystem::exists(golden_path);
    std::string golden = file_contents(golden_path);
    if (golden_there && produced == golden) continue;
    if (regenerating()) {
      std::ofstream(golden_path, std::ios::binary) << produced;
      rewritten += (rewritten.empty() ? " " : ", ") + name + " (" + std::to_string(produced.size()) + " bytes, " +
                   (golden_there ? "were " + std::to_string(golden.size()) : std::string("new")) + ")";
      continue;
    }
    if (!golden_there) {
      ADD_FAILURE() << golden_path << " is missing; VGA_REGENERATE_GOLDEN=1 writes it";
    } else if (extension == ".trace" || extension == ".out") {
      ADD_FAILURE() << name << " differs at " << first_different_line(produced, golden);
    } else {
      ADD_FAILURE() << name << " differs from " << golden_path << " (" << produced.size() << " bytes against "
                    << golden.size() << ")";
    }
  }
  // Written anew, the files were held against nothing: the run has not passed.
  if (regenerating()) {
    GTEST_SKIP() << "rewrote in " << golden_folder() << ":"
                 << (rewritten.empty() ? " nothing, the run is as checked in" : rewritten);
  }
}

// A loop that polls two of the PC's clocks sees every change of each: the
// retraces that start within 18 ticks (0.989 s) at the VGA's 70.086 Hz, and
// channel 2's edges at its 1000 Hz with the input status read beside them.
TEST(DosProgramClocks, PolledTogetherEachCountsAtItsRate) {
  ProgramRun run = run_program("polls", "x");
  int retraces = 0;
  int edges = 0;
  int retraces_beside_edges = 0;
  ASSERT_EQ(std::sscanf(run.output.c_str(),
                        "retraces in 18 ticks: %d\nchannel 2 edges in 18 ticks: %d, retraces beside them: %d", &retraces,
                        &edges, &retraces_beside_edges),
            3)
      << run.output;
  double seconds = 18 * 65536.0 / 1'193'182;
  EXPECT_NEAR(retraces, seconds * 70.086, 1);
  EXPECT_NEAR(retraces_beside_edges, seconds * 70.086, 1);
  EXPECT_NEAR(edges, 2 * seconds * 1'193'182 / 1193, 2);
}

INSTANTIATE_TEST_SUITE_P(DosPrograms, DosProgramRun, testing::ValuesIn(golden_runs),
                         [](const testing::TestParamInfo<GoldenRun>& info) { return info.param.program; });

void write_file(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Every file and folder under the folder, with a file's text after it.
std::string tree_of(const std::filesystem::path& folder) {
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    std::string name = std::filesystem::relative(entry.path(), folder).string();
    entries.push_back(entry.is_directory() ? name + "/" : name + " " + file_contents(entry.path().string()));
  }
  std::sort(entries.begin(), entries.end());
  std::string tree;
  for (const std::string& entry : entries) tree += entry + (entry.ends_with('\n') ? "" : "\n");
  return tree;
}

// files.c opens, lists, makes, renames and removes files by DOS's names in a
// tree of its own, in the folder it is started in, beside a file just outside it.
TEST(DosProgramFiles, TakeDosNamesInAnyCaseThroughTheDriveAndStayOnIt) {
  std::filesystem::path outside = std::filesystem::path(scratch_path("files.out")).parent_path() / "files";
  std::filesystem::remove_all(outside);
  std::filesystem::path game = outside / "game";
  write_file(outside / "OUTSIDE.TXT", "outside\n");
  write_file(game / "README.TXT", "readme\n");
  write_file(game / "DATA/LEVEL1.DAT", "level one\n");
  write_file(game / "DATA/LEVEL2.DAT", "level two\n");
  write_file(game / "DATA/level3.dat", "level three\n");
  write_file(game / "DATA/OLD.TMP", "old\n");
  // A name DOS could not hold, which no search finds; a folder, which only a search for folders finds.
  write_file(game / "DATA/longname.level", "long\n");
  std::filesystem::create_directories(game / "DATA/MAPS");

  Launch launch;
  launch.program = "files";
  launch.folder = game.string();
  launch.settings = {{"VGA_DISPLAY", "none"}};
  launch.output_path = (outside / "files.out").string();
  launch.error_path = (outside / "files.err").string();
  pid_t child = start_program(launch);
  ASSERT_GE(child, 0);
  EXPECT_EQ(shell_status(wait_for_program(child)), 0);
  EXPECT_EQ(file_contents(launch.error_path), "");
  EXPECT_EQ(file_contents(launch.output_path),
            "DATA\\LEVEL1.DAT: level one\n"
            "data\\level1.dat: level one\n"
            "C:\\DATA\\LEVEL1.DAT: level one\n"
            "c:data\\Level3.Dat: level three\n"
            "DATA\\LEVEL9.DAT: none\n"
            "C:\\..\\..\\DATA\\LEVEL2.DAT: level two\n"
            "DATA\\..\\..\\README.TXT: readme\n"
            "..\\OUTSIDE.TXT: none\n"
            "C:\\..\\OUTSIDE.TXT: none\n"
            "DATA\\*.DAT: LEVEL1.DAT 10 LEVEL2.DAT 10 LEVEL3.DAT 12\n"
            "C:\\*.*: DATA\\ README.TXT 7\n"
            "data\\level?.*: LEVEL1.DAT 10 LEVEL2.DAT 10 LEVEL3.DAT 12\n"
            "DATA\\*.BAK:\n"
            "DATA\\*.*: LEVEL1.DAT LEVEL2.DAT LEVEL3.DAT OLD.TMP (18)\n"
            "NOWHERE\\*.*: (3)\n"
            "data\\LEVEL2.DAT: 7 bytes, level t\n"
            "DATA\\NONE.DAT: error 2\n"
            "access 0 -1\n"
            "stat 10\n"
            "rename 0\n"
            "SLOT1.SAV: saved at level 2\n"
            "..\\DATA\\LEVEL1.DAT: level one\n"
            "\\README.TXT: readme\n"
            "remove 0 -1\n");
  // The new folder and files have the names as the program wrote them.
  EXPECT_EQ(tree_of(game),
            "DATA/\n"
            "DATA/LEVEL1.DAT level one\n"
            "DATA/LEVEL2.DAT level two\n"
            "DATA/MAPS/\n"
            "DATA/level3.dat level three\n"
            "DATA/longname.level long\n"
            "README.TXT readme\n"
            "SAVES/\n"
            "SAVES/Slot1.Sav saved at level 2\n");
  EXPECT_EQ(file_contents((outside / "OUTSIDE.TXT").string()), "outside\n");
}

// The cycles a headless run at a set speed traces at its end.
uint64_t cycles_traced(const ProgramRun& run) {
  std::vector<std::string> lines = lines_starting(run.trace, "cycles ");
  return lines.empty() ? 0 : std::stoull(lines.back().substr(7));
}

// compute.c's inner loop at the cost model's figures (tools/dos_cc/cycle_costs.h):
// its test (two loads of an int 4 + 4, CMP 2, Jcc 5), its body (a load 4, the
// widening 3, a long's load 8, ADD/ADC 4 and store 4, JMP 7) and its step
// (a load 4, ADD 2, a store 2, JMP 7). A round adds the outer loop's test
// (15), setting i (a store 2, JMP 7), the inner loop's last test (15), its
// end's JMP to the outer step (7) and that step (15).
constexpr uint64_t cycles_per_turn = 15 + 30 + 15;
constexpr uint64_t cycles_per_round = 50000 * cycles_per_turn + 15 + 9 + 15 + 7 + 15;

TEST(DosProgramClock, AComputationTakesTheCostModelsCyclesAtEachPresetsSpeed) {
  for (const machine::ProcessorPreset& preset : machine::processor_presets) {
    SCOPED_TRACE(preset.name);
    ProgramRun one_round = run_program("compute", "", {{"VGA_CPU", preset.name}}, {"1"});
    ProgramRun three_rounds = run_program("compute", "", {{"VGA_CPU", preset.name}}, {"3"});
    ASSERT_EQ(one_round.status, 0) << one_round.error_output;
    ASSERT_EQ(three_rounds.status, 0) << three_rounds.error_output;
    uint64_t cycles = cycles_traced(three_rounds);
    EXPECT_EQ(cycles - cycles_traced(one_round), 2 * cycles_per_round);
    // The ticks the program saw are those cycles at the preset's speed, within the tick it started in.
    constexpr double tick_ms = 65536 * 1000.0 / 1193182;
    double expected_ticks = static_cast<double>(cycles) / preset.cycles_per_ms / tick_ms;
    unsigned long ticks = 0;
    ASSERT_EQ(std::sscanf(three_rounds.output.c_str(), "sum %*ld in %lu ticks", &ticks), 1) << three_rounds.output;
    EXPECT_NEAR(static_cast<double>(ticks), expected_ticks, 1.0);
  }
}

TEST(DosProgramClock, TwoRunsOfAProgramWithItsOwnTimerHandlerAreTheSameByteForByte) {
  Environment settings = {{"VGA_CPU", "8086"}};
  ProgramRun first = run_program("fastclock", "", settings);
  ProgramRun second = run_program("fastclock", "", settings);
  ASSERT_EQ(first.status, 0) << first.error_output;
  EXPECT_EQ(first.output, second.output);
  EXPECT_EQ(first.trace, second.trace);
  EXPECT_FALSE(lines_starting(first.trace, "cycles ").empty());
}

}  // namespace

// dosfunc prints DOS's date (AH 2Ah) and time (AH 2Ch) without leading zeros:
// the calendar's reading of the runs' time.
TEST(GoldenReference, DosfuncsDateAndTimeAreTheCalendarsReadingOfTheRunsTime) {
  using namespace std::chrono;
  sys_seconds time{seconds{golden_time}};
  sys_days day = floor<days>(time);
  year_month_day date{day};
  hh_mm_ss clock{time - day};
  std::string expected = std::to_string(int(date.year())) + "-" + std::to_string(unsigned(date.month())) + "-" +
                         std::to_string(unsigned(date.day())) + " " + std::to_string(clock.hours().count()) + ":" +
                         std::to_string(clock.minutes().count()) + ":" + std::to_string(clock.seconds().count());
  std::istringstream output(file_contents(std::string(GOLDEN_DIR) + "/dosfunc.out"));
  std::string line;
  std::getline(output, line);
  EXPECT_EQ(line, "Hello from DOS\r");
  std::getline(output, line);
  EXPECT_EQ(line, expected + "\r");
}

// dacread writes register i as (i & 63, (i >> 2) & 63, 63 - (i & 63)), starts
// register 7 anew with only its red written (so it keeps that colour) and sets
// register 8 to (1, 2, 3); it reads them all back and writes each rotated, blue
// first; it fills column x of every row with x * 256 / 320 and, at the shot,
// masks the pixels with 7Fh.
TEST(GoldenReference, DacreadsPaletteIsItsRotationAndItsShotIsMasked) {
  std::array<machine::Rgb, 256> written;
  for (int i = 0; i < 256; ++i) {
    written[i] = {uint8_t(i & 63), uint8_t((i >> 2) & 63), uint8_t(63 - (i & 63))};
  }
  written[8] = {1, 2, 3};
  std::array<machine::Rgb, 256> rotated;
  for (int i = 0; i < 256; ++i) rotated[i] = {written[i].blue, written[i].red, written[i].green};

  Dump dump = read_dump(std::string(GOLDEN_DIR) + "/dacread.dump");
  EXPECT_EQ(dump.mode, 0x13);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(dump.dac[i], rotated[i]) << "register " << i;
  int wrong_bytes = 0;
  for (int offset = 0; offset < 65536; ++offset) {
    uint8_t expected = offset < 64000 ? uint8_t(offset % 320 * 256 / 320) : 0;
    if (dump.window[offset] != expected) ++wrong_bytes;
  }
  EXPECT_EQ(wrong_bytes, 0) << "bytes of the video window other than the band's";

  std::optional<Png> shot = read_indexed_png(std::string(GOLDEN_DIR) + "/dacread.png");
  ASSERT_TRUE(shot);
  ASSERT_EQ(shot->width, 320u);
  ASSERT_EQ(shot->height, 200u);
  int wrong_pixels = 0;
  for (int row = 0; row < 200; ++row) {
    for (int column = 0; column < 320; ++column) {
      uint8_t index = shot->rows[row * 321 + 1 + column];
      uint32_t expected = shown(rotated[(column * 256 / 320) & 0x7F]);
      if (index >= shot->palette.size() || shot->palette[index] != expected) ++wrong_pixels;
    }
  }
  EXPECT_EQ(wrong_pixels, 0) << "pixels of the shot in another colour than the masked band's";
}

namespace {

// fire's golden run again, by this test program in a child, regenerating a
// copy of the goldens in which fire.out differs and fire.dump is missing.
struct Regeneration {
  int status = -1;
  std::string output;
  std::string copy;
};

// The child's output for a failure to show, its brackets turned round: ctest
// takes a test whose output holds gtest's mark of a skip for skipped.
std::string shown(std::string output) {
  std::replace(output.begin(), output.end(), '[', '(');
  std::replace(output.begin(), output.end(), ']', ')');
  return output;
}

Regeneration regenerate_a_copy(const std::string& ci) {
  Regeneration regeneration;
  regeneration.copy = std::filesystem::path(scratch_path("golden")).string();
  std::filesystem::create_directory(regeneration.copy);
  for (const char* extension : {".png", ".trace", ".out"}) {
    std::filesystem::copy_file(std::string(GOLDEN_DIR) + "/fire" + extension, regeneration.copy + "/fire" + extension);
  }
  std::ofstream(regeneration.copy + "/fire.out", std::ios::app) << "left over";
  Launch launch;
  launch.program = "dos_programs_test";
  launch.arguments = {"--gtest_filter=DosPrograms/DosProgramRun.MatchesTheRunCheckedIn/fire"};
  launch.settings = {{"VGA_REGENERATE_GOLDEN", "1"}, {"CI", ci}, {"DOS_PROGRAMS_GOLDEN_DIR", regeneration.copy}};
  launch.output_path = scratch_path("regeneration.out");
  launch.error_path = scratch_path("regeneration.err");
  pid_t child = start_program(launch);
  if (child < 0) return regeneration;
  regeneration.status = shell_status(wait_for_program(child));
  regeneration.output = file_contents(launch.output_path);
  return regeneration;
}

}  // namespace

TEST(GoldenRegeneration, RewritesWhatDiffersSaysWhatAndSkips) {
  Regeneration regeneration = regenerate_a_copy("");
  EXPECT_EQ(regeneration.status, 0) << shown(regeneration.output);
  std::string golden_out = file_contents(std::string(GOLDEN_DIR) + "/fire.out");
  std::string said = "rewrote in " + regeneration.copy + ": fire.dump (66305 bytes, new), fire.out (" +
                     std::to_string(golden_out.size()) + " bytes, were " + std::to_string(golden_out.size() + 9) + ")";
  EXPECT_NE(regeneration.output.find(said), std::string::npos) << shown(regeneration.output);
  std::string skipped = std::string(1, '[') + "  SKIPPED ] 1 test";
  std::string passed = std::string(1, '[') + "  PASSED  ] 1 test";
  EXPECT_NE(regeneration.output.find(skipped), std::string::npos) << shown(regeneration.output);
  EXPECT_EQ(regeneration.output.find(passed), std::string::npos) << shown(regeneration.output);
  for (const char* extension : {".png", ".dump", ".trace", ".out"}) {
    EXPECT_EQ(file_contents(regeneration.copy + "/fire" + extension),
              file_contents(std::string(GOLDEN_DIR) + "/fire" + extension))
        << extension;
  }
}

TEST(GoldenRegeneration, IsRefusedUnderContinuousIntegration) {
  Regeneration regeneration = regenerate_a_copy("true");
  EXPECT_EQ(regeneration.status, 1) << shown(regeneration.output);
  EXPECT_NE(regeneration.output.find("VGA_REGENERATE_GOLDEN=1 is refused with CI=true"), std::string::npos)
      << shown(regeneration.output);
  EXPECT_EQ(file_contents(regeneration.copy + "/fire.out"),
            file_contents(std::string(GOLDEN_DIR) + "/fire.out") + "left over");
  EXPECT_FALSE(std::filesystem::exists(regeneration.copy + "/fire.dump"));
}
