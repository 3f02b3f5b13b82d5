// Programs of our own written in the style of the DOS era (tests/dos_programs/),
// each around one idiom of that era's programs, built by tools/dos-cc as a
// person's program would be. Each runs headless from a key script at a fixed
// calendar time, and its shot, dump, trace and standard output must be those
// checked in under tests/golden/. With VGA_REGENERATE_GOLDEN=1 the runs write
// them there anew instead (see the README).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "machine/processor.h"
#include "support/launch.h"
#include "support/output_files.h"
#include "support/program_run.h"

namespace {

struct GoldenRun {
  std::string program;
  // Writes the shot program.png and the dump program.dump on the way, and
  // for a program in text mode the text cells program.text.
  std::string keys;
  Environment settings;
  int status = 0;
  bool text_cells = false;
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
    {"menu", "text:menu.text 1 dump:menu.dump x 2 shot:menu.png esc", {}, 0, true},
    // Lines typed in text mode: scanf, gets, fgets, INT 21h AH 0Ah with Esc and a full buffer, AH 01h.
    {"number",
     "1 2 backspace 7 enter A d a enter P a r i s enter h e l l o w o r l d s esc w o r d enter k "
     "text:number.text shot:number.png dump:number.dump x",
     {}, 0, true},
    // printf scrolling, INT 10h AH 06h, 07h, 08h, 09h, 0Ah and 13h, conio's window scrolling.
    {"scroll", "x text:scroll.text shot:scroll.png dump:scroll.dump x", {}, 0, true},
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
     {}, 0, true},
    // What the BIOS and DOS report of the PC: equipment, memory, the data area, fonts, palette, version.
    {"biosinfo", "shot:biosinfo.png dump:biosinfo.dump text:biosinfo.text x", {}, 0, true},
    // INT 16h AH 00h/01h passing over F11 and F12, the grey keys; the mouse driver as loaded, AX 0Ah, 21h.
    {"keymouse",
     "f11,f12,a f11,f12,b grey-up,grey-enter,grey-slash grey-up,grey-enter,grey-slash idle:1 "
     "shot:keymouse.png dump:keymouse.dump text:keymouse.text x idle:1 x",
     {}, 0, true},
    // The CRTC's cursor lines after INT 10h AH 01h and in mode 13h, the DAC's index after its blocks, DAC 64-255.
    {"vgastate", "shot:vgastate.png dump:vgastate.dump text:vgastate.text x", {}, 0, true},
    // A loop that calls nothing waits on a flag that a 1Ch handler sets; the turns it makes in 36 ticks.
    {"tickwait", "", {{"VGA_CPU", "386"}}},
    // An INT 08h handler at 1000 Hz chaining to the BIOS's, counted over 18 of the BIOS's ticks.
    {"fastclock", "", {{"VGA_CPU", "8086"}}},
    // A computation that calls nothing, timed by the BIOS's tick.
    {"compute", "", {{"VGA_CPU", "286"}}},
};

bool regenerating() {
  const char* value = std::getenv("VGA_REGENERATE_GOLDEN");
  return value && std::string(value) == "1";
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

class DosProgramRun : public testing::TestWithParam<GoldenRun> {};

TEST_P(DosProgramRun, MatchesTheRunCheckedIn) {
  const GoldenRun& run = GetParam();
  std::string folder = std::filesystem::path(scratch_path("run")).parent_path().string();
  Launch launch;
  launch.program = run.program;
  launch.folder = folder;
  launch.settings = {{"VGA_DISPLAY", "none"}, {"VGA_KEYS", run.keys}, {"VGA_TRACE", run.program + ".trace"},
                     {"VGA_TIME", "760000000"}, {"TZ", "UTC"}};
  launch.settings.insert(launch.settings.end(), run.settings.begin(), run.settings.end());
  launch.output_path = folder + "/" + run.program + ".out";
  launch.error_path = folder + "/" + run.program + ".err";
  pid_t child = start_program(launch);
  ASSERT_GE(child, 0);
  EXPECT_EQ(shell_status(wait_for_program(child)), run.status);
  EXPECT_EQ(file_contents(launch.error_path), "");

  std::vector<std::string> extensions = {".png", ".dump", ".trace", ".out"};
  if (run.text_cells) extensions.push_back(".text");
  for (const std::string& extension : extensions) {
    std::string name = run.program + extension;
    std::string produced = file_contents(folder + "/" + name);
    std::string golden_path = std::string(GOLDEN_DIR) + "/" + name;
    if (regenerating()) {
      std::ofstream(golden_path, std::ios::binary) << produced;
      continue;
    }
    std::string golden = file_contents(golden_path);
    EXPECT_FALSE(golden.empty() && !produced.empty())
        << golden_path << " is missing; VGA_REGENERATE_GOLDEN=1 writes it";
    if (produced == golden) continue;
    if (extension == ".trace" || extension == ".out") {
      ADD_FAILURE() << name << " differs at " << first_different_line(produced, golden);
    } else {
      ADD_FAILURE() << name << " differs from " << golden_path << " (" << produced.size() << " bytes against "
                    << golden.size() << ")";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(DosPrograms, DosProgramRun, testing::ValuesIn(golden_runs),
                         [](const testing::TestParamInfo<GoldenRun>& info) { return info.param.program; });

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
