#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "machine/processor.h"
#include "support/program_run.h"

namespace {

std::vector<char> file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>((std::istreambuf_iterator<char>(in)), {});
}

}  // namespace

// Headless, the cycles are counted rather than timed, so the count is exact.
TEST(ProcessorSpeed, HeadlessRunCountsTheCyclesOfTheCostModel) {
  namespace cost = machine::cost;
  // Two mode switches, the grey palette, the start walk and one frame's walk,
  // three key reads and the frame's two polls.
  uint64_t picshow_cycles = 2 * cost::mode_switch + 256 * cost::set_dac_register + 2 * 13111 * cost::plot +
                            3 * cost::getch + 2 * cost::kbhit;
  for (const char* speed : {"max", "8086", "386", "1000"}) {
    ProgramRun run = run_program("picshow", "a esc x", {{"VGA_CPU", speed}});
    ASSERT_EQ(run.status, 0) << run.error_output;
    ASSERT_GE(run.trace.size(), 2u);
    EXPECT_EQ(run.trace[run.trace.size() - 2], "exit 0");
    EXPECT_EQ(run.trace.back(), "cycles " + std::to_string(picshow_cycles)) << speed;
  }

  // One pass of the colour cycle (64321 plots), its poll and the Esc's read; then
  // the stripes' vertical (64201 plots) and horizontal pass, each with its
  // counted wait, and the poll that finds the script used up.
  ProgramRun effects = run_program("effects", "esc", {{"VGA_CPU", "486"}});
  ASSERT_EQ(effects.status, 3);
  EXPECT_EQ(effects.trace.back(), "cycles " + std::to_string(cost::mode_switch + 64321 * cost::plot + cost::kbhit +
                                                             cost::getch + (64201 + 64321) * cost::plot +
                                                             2 * 50000001ull * cost::delay_step + cost::kbhit));
}

TEST(ProcessorSpeed, TheSpeedChangesNothingTheProgramsShow) {
  const std::string script_start = "idle:3 esc idle:2 esc idle:20 esc idle:20 esc idle:4 ";
  std::vector<char> reference;
  for (const char* speed : {"max", "8086", "486"}) {
    std::string dump = scratch_path(std::string("effects-") + speed + ".dump");
    ProgramRun run = run_program("effects", script_start + "dump:" + dump + " esc", {{"VGA_CPU", speed}});
    ASSERT_EQ(lines_starting(run.trace, "dump").size(), 1u) << speed;
    std::vector<char> bytes = file_bytes(dump);
    if (reference.empty()) {
      reference = bytes;
    } else {
      EXPECT_TRUE(bytes == reference) << speed;
    }
  }
  EXPECT_EQ(reference.size(), 65536u + 768 + 1);
}
