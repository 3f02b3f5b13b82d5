#include "support/tmux.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <sstream>

#include "support/eventually.h"

std::string output_of(const std::string& command) {
  std::string output;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[65536];
  for (size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, count);
  pclose(pipe);
  return output;
}

std::vector<std::string> file_lines(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream in(file_contents(path));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool shows_colours_off_the_grey(const Tmux& tmux) {
  ScreenModel screen = tmux.screen();
  for (int row = 0; row < screen.rows(); ++row) {
    for (int column = 0; column < screen.columns(); ++column) {
      for (std::optional<uint32_t> colour : {screen.at(row, column).foreground, screen.at(row, column).background}) {
        if (colour && ((*colour >> 16 & 0xFF) != (*colour & 0xFF) || (*colour >> 8 & 0xFF) != (*colour & 0xFF))) {
          return true;
        }
      }
    }
  }
  return false;
}

std::string picshow_until_escape(const std::string& dump_path) { return "a idle:4000000000 dump:" + dump_path; }

void end_picshow(const Tmux& tmux, const std::string& dump_path) {
  tmux.send_keys("Escape");
  ASSERT_TRUE(eventually([&] { return file_contents(dump_path).size() == 65536 + 768 + 1; })) << "Esc was not read";
  tmux.send_keys("Enter");
}

void expect_terminal_given_back(const Tmux& tmux, const PaneRun& run, const std::string& status) {
  ASSERT_TRUE(eventually([&] { return run.ended(); })) << "the program did not end";
  EXPECT_EQ(run.status(), status + "\n");
  EXPECT_EQ(file_contents(run.path("modes.after")), file_contents(run.path("modes.before")));
  EXPECT_EQ(tmux.pane("#{alternate_on}"), "0");
  EXPECT_EQ(tmux.pane("#{cursor_flag}"), "1");
  EXPECT_EQ(tmux.screen().text(0), "before the program");
}

void take(const WayOut& way_out, const Tmux& tmux, const PaneRun& run) {
  if (way_out.signal_number) {
    ASSERT_EQ(kill(run.program(), way_out.signal_number), 0);
  } else {
    tmux.send_keys(way_out.keys);
  }
}
