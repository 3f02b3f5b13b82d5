#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "../facepair/faces.h"
#include "machine/vga.h"
#include "support/facepair_screen.h"
#include "support/program_run.h"

namespace {

using Sprite = std::array<uint8_t, sprite_size>;

// A walk reads 67 whole stored rows and the first byte of the next.
constexpr int walk_bytes = 67 * 63 + 1;

// Half-widths of the oval for stored rows 7-34; rows 35-61 mirror rows 33-7.
constexpr std::array<int, 28> upper_half_widths = {3,  7,  9,  11, 12, 14, 15, 16, 16, 17, 18, 18, 19, 20,
                                                   20, 20, 21, 21, 22, 22, 22, 22, 22, 23, 23, 23, 23, 23};

// The oval's half-width in a stored row, or -1 for a row outside it.
int half_width(int row) {
  if (row < 7 || row > 61) return -1;
  return upper_half_widths[(row <= 34 ? row : 68 - row) - 7];
}

bool in_oval(int row, int column) {
  int h = half_width(row);
  return h >= 0 && column >= 30 - h && column <= 30 + h;
}

uint8_t pixel(const Sprite& sprite, int row, int column) { return sprite[row * sprite_columns + column]; }

struct Face {
  const char* name;
  const Sprite& sprite;
  uint8_t colour;
  int face_pixels;
};

// The face pixels as the faces' description counts them.
const Face faces[] = {{"sprite1", sprite1, 236, 1810}, {"sprite2", sprite2, 185, 1618}};

struct Box {
  int top, bottom, left, right;
  friend bool operator==(const Box&, const Box&) = default;
};

std::ostream& operator<<(std::ostream& out, const Box& box) {
  return out << "rows " << box.top << "-" << box.bottom << ", columns " << box.left << "-" << box.right;
}

struct Hole {
  Box box;
  std::vector<std::pair<int, int>> pixels;
};

// The background pixels inside the oval, as 4-connected pieces ordered by their top
// row and then their left column.
std::vector<Hole> holes_of(const Sprite& sprite) {
  std::array<std::array<bool, sprite_columns>, sprite_rows> seen{};
  std::vector<Hole> holes;
  for (int row = 0; row < int(sprite_rows); ++row) {
    for (int column = 0; column < int(sprite_columns); ++column) {
      if (seen[row][column] || !in_oval(row, column) || pixel(sprite, row, column) != sprite_background) continue;
      Hole hole{{row, row, column, column}, {}};
      std::vector<std::pair<int, int>> pending = {{row, column}};
      seen[row][column] = true;
      while (!pending.empty()) {
        auto [r, c] = pending.back();
        pending.pop_back();
        hole.pixels.push_back({r, c});
        hole.box = {std::min(hole.box.top, r), std::max(hole.box.bottom, r), std::min(hole.box.left, c),
                    std::max(hole.box.right, c)};
        const std::pair<int, int> neighbours[] = {{r - 1, c}, {r + 1, c}, {r, c - 1}, {r, c + 1}};
        for (auto [nr, nc] : neighbours) {
          if (!in_oval(nr, nc) || seen[nr][nc] || pixel(sprite, nr, nc) != sprite_background) continue;
          seen[nr][nc] = true;
          pending.push_back({nr, nc});
        }
      }
      holes.push_back(hole);
    }
  }
  std::sort(holes.begin(), holes.end(), [](const Hole& a, const Hole& b) {
    return std::pair{a.box.top, a.box.left} < std::pair{b.box.top, b.box.left};
  });
  return holes;
}

// The columns a hole takes in one row, or {-1, -1} when it has none there.
std::pair<int, int> hole_columns(const Hole& hole, int row) {
  std::pair<int, int> span = {-1, -1};
  for (auto [r, c] : hole.pixels) {
    if (r != row) continue;
    span.first = span.first < 0 ? c : std::min(span.first, c);
    span.second = std::max(span.second, c);
  }
  return span;
}

std::pair<int, int> hole_rows(const Hole& hole, int column) {
  std::pair<int, int> span = {-1, -1};
  for (auto [r, c] : hole.pixels) {
    if (c != column) continue;
    span.first = span.first < 0 ? r : std::min(span.first, r);
    span.second = std::max(span.second, r);
  }
  return span;
}

TEST(FacepairTables, HoldOnlyBackgroundAndFaceColourThenTwoZeros) {
  for (const Face& face : faces) {
    SCOPED_TRACE(face.name);
    ASSERT_EQ(face.sprite.size(), 4475u);
    for (size_t index = 0; index < 4473; ++index) {
      ASSERT_TRUE(face.sprite[index] == sprite_background || face.sprite[index] == face.colour) << "byte " << index;
    }
    EXPECT_EQ(face.sprite[4473], 0);
    EXPECT_EQ(face.sprite[4474], 0);
    for (int row : {0, 1, 2, 3, 4, 5, 6, 62, 63, 64, 65, 66, 67, 68, 69, 70}) {
      for (int column = 0; column < 63; ++column) {
        ASSERT_EQ(pixel(face.sprite, row, column), sprite_background) << "row " << row << ", column " << column;
      }
    }
  }
}

TEST(FacepairTables, BothFacesFillTheSameOvalWithTheirFaceColour) {
  int oval_pixels = 0;
  for (int row = 7; row <= 61; ++row) oval_pixels += 2 * half_width(row) + 1;
  EXPECT_EQ(oval_pixels, 2017);

  for (const Face& face : faces) {
    SCOPED_TRACE(face.name);
    int face_pixels = 0;
    for (int row = 0; row < 71; ++row) {
      for (int column = 0; column < 63; ++column) {
        if (pixel(face.sprite, row, column) != face.colour) continue;
        ++face_pixels;
        ASSERT_TRUE(in_oval(row, column)) << "face pixel outside the oval at row " << row << ", column " << column;
      }
    }
    EXPECT_EQ(face_pixels, face.face_pixels);
    // The outline: the oval's edge pixels, row by row and column by column, are all face.
    for (int row = 7; row <= 61; ++row) {
      EXPECT_EQ(pixel(face.sprite, row, 30 - half_width(row)), face.colour) << "left edge of row " << row;
      EXPECT_EQ(pixel(face.sprite, row, 30 + half_width(row)), face.colour) << "right edge of row " << row;
    }
    for (int column = 7; column <= 53; ++column) {
      int top = 0;
      while (!in_oval(top, column)) ++top;
      int bottom = 70;
      while (!in_oval(bottom, column)) --bottom;
      EXPECT_EQ(pixel(face.sprite, top, column), face.colour) << "top edge of column " << column;
      EXPECT_EQ(pixel(face.sprite, bottom, column), face.colour) << "bottom edge of column " << column;
    }
  }
}

TEST(FacepairTables, TheSmilingFaceHasRoundEyesAndABowlShapedSmile) {
  std::vector<Hole> holes = holes_of(sprite1);
  ASSERT_EQ(holes.size(), 3u);
  const Hole& left_eye = holes[0];
  const Hole& right_eye = holes[1];
  const Hole& smile = holes[2];

  // Each eye is 5 x 5 pixels with its four corner pixels left out.
  constexpr size_t eye_pixels = 5 * 5 - 4;
  const std::pair<const Hole*, int> eyes[] = {{&left_eye, 19}, {&right_eye, 35}};
  for (auto [eye, left] : eyes) {
    SCOPED_TRACE(left);
    EXPECT_EQ(eye->box, (Box{28, 32, left, left + 4}));
    EXPECT_EQ(eye->pixels.size(), eye_pixels);
    for (int row : {28, 32}) EXPECT_EQ(hole_columns(*eye, row), (std::pair{left + 1, left + 3}));
    for (int row : {29, 30, 31}) EXPECT_EQ(hole_columns(*eye, row), (std::pair{left, left + 4}));
  }

  EXPECT_EQ(smile.box, (Box{45, 54, 17, 43}));
  // The oval's 2017 pixels less the 1810 of the face are the three holes.
  EXPECT_EQ(smile.pixels.size(), 2017 - 1810 - 2 * eye_pixels);
  EXPECT_EQ(hole_columns(smile, 50), (std::pair{17, 42}));
  EXPECT_EQ(hole_columns(smile, 54), (std::pair{21, 34}));
  // Below its widest row the bowl narrows row by row.
  for (int row = 51; row <= 54; ++row) {
    auto [above_left, above_right] = hole_columns(smile, row - 1);
    auto [left, right] = hole_columns(smile, row);
    EXPECT_TRUE(left >= above_left && right <= above_right && right - left < above_right - above_left) << "row " << row;
  }
  // Rows 45-49 hold only the two upturned ends, with face between them.
  for (auto [r, c] : smile.pixels) {
    if (r <= 49) {
      EXPECT_TRUE(c <= 24 || c >= 33) << "row " << r << ", column " << c;
    }
  }
  // Row 50 has the most hole pixels; the split rows above reach one column further.
  std::array<int, 71> row_pixels{};
  for (auto [r, c] : smile.pixels) ++row_pixels[r];
  EXPECT_EQ(row_pixels[50], 26);
  EXPECT_EQ(*std::max_element(row_pixels.begin(), row_pixels.end()), 26);
}

TEST(FacepairTables, TheFrowningFaceHasAngularEyesAndAWavyMouth) {
  std::vector<Hole> holes = holes_of(sprite2);
  ASSERT_EQ(holes.size(), 3u);
  const Hole& right_eye = holes[0];
  const Hole& left_eye = holes[1];
  const Hole& mouth = holes[2];

  EXPECT_EQ(left_eye.box, (Box{24, 32, 17, 28}));
  EXPECT_EQ(hole_columns(left_eye, 24), (std::pair{17, 28}));
  EXPECT_EQ(right_eye.box, (Box{22, 32, 31, 41}));
  EXPECT_EQ(hole_columns(right_eye, 22), (std::pair{38, 40}));
  for (const Hole* eye : {&left_eye, &right_eye}) {
    auto [top_left, top_right] = hole_columns(*eye, 26);
    auto [bottom_left, bottom_right] = hole_columns(*eye, 32);
    EXPECT_GT(top_right - top_left, bottom_right - bottom_left) << "eye at " << eye->box;
  }

  // The oval's 2017 pixels less the 1618 of the face are the three holes.
  EXPECT_EQ(left_eye.pixels.size() + right_eye.pixels.size() + mouth.pixels.size(), 2017u - 1618u);
  EXPECT_EQ(mouth.box, (Box{38, 52, 18, 51}));
  EXPECT_EQ(hole_rows(mouth, 18), (std::pair{47, 52}));
  int crest_top = 70;
  for (int column = 25; column <= 34; ++column) crest_top = std::min(crest_top, hole_rows(mouth, column).first);
  EXPECT_EQ(crest_top, 41);
  int dip_bottom = 0;
  int dip_top = 0;
  for (int column = 30; column <= 39; ++column) {
    dip_bottom = std::max(dip_bottom, hole_rows(mouth, column).second);
    dip_top = std::max(dip_top, hole_rows(mouth, column).first);
  }
  EXPECT_EQ(dip_bottom, 51);
  EXPECT_GT(dip_top, crest_top + 2) << "the mouth does not dip after its crest";
  for (auto [r, c] : mouth.pixels) {
    if (c >= 44) {
      EXPECT_TRUE(r >= 38 && r <= 45) << "right end at row " << r << ", column " << c;
    }
  }
  EXPECT_EQ(hole_rows(mouth, 51).first, 38);
}

// One key of a script, the codes getch hands over for it and the move it makes.
struct KeyMove {
  const char* key;
  std::vector<int> codes;
  int16_t down1, right1, down2, right2;
};

const KeyMove key_moves[] = {
    {"down", {0, 80}, 30, 0, 0, 0},   {"up", {0, 72}, -30, 0, 0, 0},    {"left", {0, 75}, 0, -30, 0, 0},
    {"right", {0, 77}, 0, 30, 0, 0},  {"P", {80}, 30, 0, 0, 0},         {"H", {72}, -30, 0, 0, 0},
    {"K", {75}, 0, -30, 0, 0},        {"M", {77}, 0, 30, 0, 0},         {"D", {68}, 0, 0, 30, 0},
    {"U", {85}, 0, 0, -30, 0},        {"L", {76}, 0, 0, 0, -30},        {"R", {82}, 0, 0, 0, 30},
    {"f10", {0, 68}, 0, 0, 30, 0},    {"insert", {0, 82}, 0, 0, 0, 30}, {"d", {100}, 0, 0, 0, 0},
    {"u", {117}, 0, 0, 0, 0},         {"l", {108}, 0, 0, 0, 0},         {"r", {114}, 0, 0, 0, 0},
    {"ctrl-c", {3}, 0, 0, 0, 0},      {"space", {32}, 0, 0, 0, 0},      {"f1", {0, 59}, 0, 0, 0, 0},
    {"pgdn", {0, 81}, 0, 0, 0, 0},
};

const KeyMove& key_move(const std::string& key) {
  for (const KeyMove& move : key_moves) {
    if (key == move.key) return move;
  }
  throw std::invalid_argument("no key move for " + key);
}

Origins after(Origins origins, const KeyMove& move) {
  origins.sx1 = static_cast<int16_t>(origins.sx1 + move.down1);
  origins.sy1 = static_cast<int16_t>(origins.sy1 + move.right1);
  origins.sx2 = static_cast<int16_t>(origins.sx2 + move.down2);
  origins.sy2 = static_cast<int16_t>(origins.sy2 + move.right2);
  return origins;
}

std::vector<std::string> getch_lines(const std::vector<int>& codes) {
  std::vector<std::string> lines;
  for (int code : codes) lines.push_back("getch " + std::to_string(code));
  return lines;
}

TEST(FacepairScreen, StartsWithBothFacesOnDarkRedUnderItsFourColours) {
  std::string dump_path = scratch_path("start.dump");
  ProgramRun run = run_program("facepair", "dump:" + dump_path + " esc x");
  ASSERT_EQ(run.status, 0) << run.error_output;
  ASSERT_FALSE(run.trace.empty());
  EXPECT_EQ(run.trace.front(), "mode 13");
  Dump dump = read_dump(dump_path);
  EXPECT_EQ(dump.mode, 0x13);

  for (int index = 0; index < 256; ++index) {
    machine::Rgb expected = machine::default_palette_entry(static_cast<uint8_t>(index));
    if (index == 236) expected = {16, 16, 0};
    if (index == 255 || index == 0) expected = {16, 0, 0};
    if (index == 185) expected = {0, 16, 0};
    EXPECT_EQ(dump.dac[index], expected) << "register " << index;
  }

  // The first face from row 20, column 20; the second from row 58, column 141,
  // where column 461 of row 57 lands; each with one more pixel below its
  // rectangle, the second's at offset 40141.
  int drawn = 0;
  for (int index = 0; index < walk_bytes; ++index) {
    int row = index / 63;
    int column = index % 63;
    ASSERT_EQ(dump.window[6420 + row * 320 + column], sprite1[index]) << "first face byte " << index;
    ASSERT_EQ(dump.window[18701 + row * 320 + column], sprite2[index]) << "second face byte " << index;
    drawn += 2;
  }
  EXPECT_EQ(std::count(dump.window.begin(), dump.window.end(), 0), 65536 - drawn) << "bytes drawn outside the faces";
  EXPECT_EQ(window_difference(dump.window, faces_window({})), "");
}

TEST(FacepairKeys, EachKeyCodeMovesAtMostOneFaceBy30) {
  for (size_t case_index = 0; case_index < std::size(key_moves); ++case_index) {
    const KeyMove& move = key_moves[case_index];
    SCOPED_TRACE(move.key);
    std::string dump_path = scratch_path("key" + std::to_string(case_index) + ".dump");
    ProgramRun run = run_program("facepair", std::string(move.key) + " dump:" + dump_path + " esc x");
    EXPECT_EQ(run.status, 0) << run.error_output;
    EXPECT_TRUE(lines_starting(run.trace, "break").empty());
    std::vector<std::string> expected_reads = getch_lines(move.codes);
    for (int code : {27, 120}) expected_reads.push_back("getch " + std::to_string(code));
    EXPECT_EQ(lines_starting(run.trace, "getch"), expected_reads);
    Origins origins = after({}, move);
    EXPECT_EQ(window_difference(read_dump(dump_path).window, faces_window(origins)), "") << origins;
  }
}

TEST(FacepairScreen, AfterEveryPassShowsExactlyBothFacesAtTheirOrigins) {
  const std::vector<std::vector<std::string>> sequences = {
      {"up", "up", "left", "left", "H", "K"},
      {"L", "L", "L", "L", "L", "L", "L"},
      {"L", "L", "L", "L", "R", "R"},
      {"right", "right", "right", "right", "D", "M", "U", "space"},
      {"down", "down", "down", "down", "down", "down", "down", "down"},
      {"U", "U", "U", "insert", "insert", "f10", "ctrl-c", "R", "R", "R", "R", "R"},
      {"P", "P", "M", "M", "M", "M", "M", "M", "M", "M", "M", "M", "M"},
  };
  for (size_t sequence_index = 0; sequence_index < sequences.size(); ++sequence_index) {
    const std::vector<std::string>& keys = sequences[sequence_index];
    std::string script;
    std::vector<std::string> dump_paths;
    for (size_t step = 0; step < keys.size(); ++step) {
      dump_paths.push_back(scratch_path("sequence" + std::to_string(sequence_index) + "." + std::to_string(step)));
      script += keys[step] + " dump:" + dump_paths.back() + " ";
    }
    ProgramRun run = run_program("facepair", script + "esc x");
    EXPECT_EQ(run.status, 0) << run.error_output;
    Origins origins;
    for (size_t step = 0; step < keys.size(); ++step) {
      origins = after(origins, key_move(keys[step]));
      SCOPED_TRACE("sequence " + std::to_string(sequence_index) + ", key " + std::to_string(step + 1) + " " +
                   keys[step]);
      EXPECT_EQ(window_difference(read_dump(dump_paths[step]).window, faces_window(origins)), "") << origins;
    }
  }
}

TEST(FacepairScreen, FacesRunOnAcrossTheScreenEdges) {
  std::string right_path = scratch_path("right.dump");
  std::string split_path = scratch_path("split.dump");
  std::string up_path = scratch_path("up.dump");
  ProgramRun run = run_program("facepair", "R dump:" + right_path + " L L L L L L dump:" + split_path +
                                               " R R R R R up dump:" + up_path + " esc x");
  ASSERT_EQ(run.status, 0) << run.error_output;

  // One R: the second face in columns 171-233 of rows 58-124.
  Window right = read_dump(right_path).window;
  for (int row = 0; row < 67; ++row) {
    for (int column = 0; column < 63; ++column) {
      ASSERT_EQ(right[(58 + row) * 320 + 171 + column], pixel(sprite2, row, column)) << row << "," << column;
    }
    for (int column = 141; column < 171; ++column) ASSERT_EQ(right[(58 + row) * 320 + column], 0);
  }

  // Five L from the start: stored columns 0-8 at the right edge from row 57,
  // columns 9-62 at the left edge one row lower.
  Window split = read_dump(split_path).window;
  for (int row = 0; row < 67; ++row) {
    for (int column = 0; column < 9; ++column) {
      ASSERT_EQ(split[(57 + row) * 320 + 311 + column], pixel(sprite2, row, column)) << row << "," << column;
    }
    for (int column = 9; column < 63; ++column) {
      ASSERT_EQ(split[(58 + row) * 320 + column - 9], pixel(sprite2, row, column)) << row << "," << column;
    }
  }
  EXPECT_EQ(split[124 * 320 + 311], pixel(sprite2, 67, 0));

  // Up from the start: stored rows 10-66 in screen rows 0-56, rows 0-9 at the
  // window's far end, the invisible part and the bottom rows.
  Window up = read_dump(up_path).window;
  for (int row = 0; row < 67; ++row) {
    for (int column = 0; column < 63; ++column) {
      int offset = row >= 10 ? (row - 10) * 320 + 20 + column : 62356 + row * 320 + column;
      ASSERT_EQ(up[offset], pixel(sprite1, row, column)) << row << "," << column;
    }
  }
}

TEST(FacepairScreen, AMoveAndItsOppositeGiveBackTheSameScreen) {
  struct Case {
    std::string setup, move, opposite;
  };
  const Case cases[] = {
      {"", "down", "up"},
      {"", "up", "down"},
      {"", "left", "right"},
      {"", "R", "L"},
      {"", "D", "U"},
      {"right right right right", "left", "right"},
      {"L L L L", "U", "D"},
      {"L L L L L", "L", "insert"},
  };
  for (size_t case_index = 0; case_index < std::size(cases); ++case_index) {
    const Case& test_case = cases[case_index];
    SCOPED_TRACE(test_case.setup + " / " + test_case.move + " / " + test_case.opposite);
    std::string name = "case" + std::to_string(case_index);
    std::string before_path = scratch_path(name + ".before");
    std::string moved_path = scratch_path(name + ".moved");
    std::string after_path = scratch_path(name + ".after");
    ProgramRun run = run_program("facepair", test_case.setup + " dump:" + before_path + " " + test_case.move +
                                                 " dump:" + moved_path + " " + test_case.opposite + " dump:" +
                                                 after_path + " esc x");
    ASSERT_EQ(run.status, 0) << run.error_output;
    Dump before = read_dump(before_path);
    Dump after = read_dump(after_path);
    EXPECT_NE(window_difference(read_dump(moved_path).window, before.window), "") << "the move moved nothing";
    EXPECT_EQ(window_difference(after.window, before.window), "");
    EXPECT_EQ(after.dac, before.dac);
  }
}

TEST(FacepairEnd, EscThenOneMoreKeyReturnsToTextModeWithStatusZero) {
  ProgramRun run = run_program("facepair", "esc,x");
  EXPECT_EQ(run.status, 0) << run.error_output;
  EXPECT_EQ(run.trace, (std::vector<std::string>{"mode 13", "getch 27", "getch 120", "mode 3", "exit 0"}));
}

TEST(FacepairEnd, TheFacesStayWhileItWaitsForTheLastKey) {
  std::string dump_path = scratch_path("final_wait.dump");
  ProgramRun run = run_program("facepair", "right esc dump:" + dump_path + " x");
  EXPECT_EQ(run.status, 0) << run.error_output;
  ASSERT_GE(run.trace.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(run.trace.end() - 3, run.trace.end()),
            (std::vector<std::string>{"getch 120", "mode 3", "exit 0"}));
  Dump dump = read_dump(dump_path);
  EXPECT_EQ(dump.mode, 0x13);
  EXPECT_EQ(window_difference(dump.window, faces_window(after({}, key_move("right")))), "");

  // Without that key the program is still waiting when the script runs out.
  ProgramRun waiting = run_program("facepair", "esc");
  EXPECT_EQ(waiting.status, 3);
  EXPECT_TRUE(lines_starting(waiting.trace, "mode 3").empty());
}

}  // namespace
