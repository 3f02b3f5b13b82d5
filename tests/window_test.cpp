// The window display under a real X server (each test its own Xvfb): real key
// events typed with xdotool, the window's pixels grabbed with ImageMagick's
// import, and the speaker recorded through SDL's disk audio driver.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <thread>

#include "picture/frame.h"
#include "picture/png.h"
#include "support/flash_count.h"
#include "support/gif_reading.h"
#include "support/guard_settings.h"
#include "support/output_files.h"
#include "support/private_x_server.h"
#include "support/program_run.h"
#include "support/text_screen.h"
#include "support/window_grab.h"
#include "support/window_run.h"
#include "support/x_server.h"

namespace {

class Window : public InPrivateXServer {};

TEST_F(Window, ShowsTheStartAndAMoveAsTheHeadlessRunDoes) {
  std::string start_shot = scratch_path("start.png"), start_dump = scratch_path("start.dump");
  std::string moved_dump = scratch_path("moved.dump");
  ProgramRun headless = run_program(
      "picshow", "shot:" + start_shot + " dump:" + start_dump + " down idle:1 dump:" + moved_dump + " esc idle:1 x");
  ASSERT_EQ(headless.status, 0) << headless.error_output;
  Dump start = read_dump(start_dump), moved = read_dump(moved_dump);

  // The guard off: it would hold the bursts' flashing pixels at older colours,
  // so that no grab shows one frame's indices whole (its own tests are below).
  WindowRun run("picshow", {{"VGA_FLASH_GUARD", "off"}});
  ASSERT_TRUE(run.wait_for_window());
  EXPECT_EQ(run.wait_until_shown([&](const Image& grab) {
    return picture_mismatch(grab, start, false, Palette::the_dumps);
  }), "");

  // Ctrl+F5 keeps the 320 × 200 picture, as the key script's shot does; the
  // first one, taken when the window opened, may come before the picture.
  run.type({"ctrl+F5"});
  std::string screenshot = run.folder() + "/picshow-2.png";
  EXPECT_TRUE(eventually([&] {
    return run.error_output() == "screenshot: picshow-1.png\nscreenshot: picshow-2.png\n";
  })) << run.error_output();
  EXPECT_TRUE(file_contents(screenshot) == file_contents(start_shot));

  // The palette bursts go on in real time, so only the indices are compared.
  run.type({"Down"});
  EXPECT_EQ(run.wait_until_shown([&](const Image& grab) {
    return picture_mismatch(grab, moved, false, Palette::any);
  }), "");

  run.type({"Escape", "x"});
  EXPECT_EQ(run.wait_for_exit(), 0);
  EXPECT_EQ(run.traced("getch"), "0 80 27 120 ");
}

// Each move redraws and presents only the rows and columns that changed, so a
// band left out would go on showing the face where it was.
TEST_F(Window, ShowsEveryMoveOfTheFacesAsTheHeadlessRunDoes) {
  struct Move {
    std::string script_key;
    std::string typed_key;
  };
  const Move moves[] = {{"R", "shift+r"}, {"D", "shift+d"}, {"down", "Down"}, {"right", "Right"}, {"L", "shift+l"}};
  std::string script;
  std::vector<std::string> dumps;
  for (const Move& move : moves) {
    dumps.push_back(scratch_path("move" + std::to_string(dumps.size()) + ".dump"));
    script += move.script_key + " dump:" + dumps.back() + " ";
  }
  ProgramRun headless = run_program("facepair", script + "esc x");
  ASSERT_EQ(headless.status, 0) << headless.error_output;

  WindowRun run("facepair");
  ASSERT_TRUE(run.wait_for_window());
  for (size_t index = 0; index < std::size(moves); ++index) {
    SCOPED_TRACE(moves[index].typed_key);
    Dump moved = read_dump(dumps[index]);
    run.type({moves[index].typed_key});
    EXPECT_EQ(run.wait_until_shown([&](const Image& grab) {
      return picture_mismatch(grab, moved, false, Palette::the_dumps, 3);
    }), "");
  }
  run.type({"Escape", "x"});
  EXPECT_EQ(run.wait_for_exit(), 0);
}

TEST_F(Window, KeepsTheAspectWithBlackBarsAtAnySize) {
  std::string start_dump = scratch_path("start.dump");
  ASSERT_EQ(run_program("picshow", "dump:" + start_dump + " esc esc x").status, 0);
  Dump start = read_dump(start_dump);
  struct Case {
    const char* aspect;
    int width, height;  // 0: as the window opens
  };
  const Case cases[] = {{"4:3", 0, 0}, {"4:3", 1400, 700}, {"4:3", 700, 1000}, {"square", 0, 0}, {"square", 800, 800}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.aspect) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
    bool square = std::string(c.aspect) == "square";
    WindowRun run("picshow", {{"VGA_ASPECT", c.aspect}});
    ASSERT_TRUE(run.wait_for_window());
    if (c.width) run.resize(c.width, c.height);
    EXPECT_EQ(run.wait_until_shown([&](const Image& grab) {
      bool opening_size = c.width == 0 && grab.width * (square ? 5 : 3) == grab.height * (square ? 8 : 4);
      bool asked_size = grab.width == c.width && grab.height == c.height;
      if (!opening_size && !asked_size) {
        return "a " + std::to_string(grab.width) + "x" + std::to_string(grab.height) + " window";
      }
      return picture_mismatch(grab, start, square, Palette::the_dumps);
    }), "");
  }
}

TEST_F(Window, ShowsTextModeAtFourToThreeWithItsBlinkingAndItsCursor) {
  std::string still_shot = scratch_path("still.png");
  ProgramRun headless = run_program("textscreen", "x shot:" + still_shot + " x x x x");
  ASSERT_EQ(headless.status, 0) << headless.error_output;

  WindowRun run("textscreen");
  ASSERT_TRUE(run.wait_for_window());
  // Bright backgrounds and no cursor: nothing blinks.
  run.type({"x"});
  std::vector<uint32_t> still = text_picture(textscreen_cells(2), textscreen_look(2));
  EXPECT_EQ(run.wait_until_shown([&](const Image& grab) { return text_mismatch(grab, still); }), "");
  // Ctrl+F5 writes the 720 × 400 picture, as the key script's shot does.
  run.type({"ctrl+F5"});
  EXPECT_TRUE(eventually([&] { return run.error_output().find("screenshot: textscreen-2.png\n") != std::string::npos; }))
      << run.error_output();
  EXPECT_TRUE(file_contents(run.folder() + "/textscreen-2.png") == file_contents(still_shot));
  run.resize(1000, 600);
  EXPECT_EQ(run.wait_until_shown([&](const Image& grab) {
    if (grab.width != 1000 || grab.height != 600) return "a " + std::to_string(grab.width) + "x" + std::to_string(grab.height) + " window";
    return text_mismatch(grab, still);
  }), "");

  // The block cursor at row 21, column 70, in both halves of its blink.
  run.type({"x"});
  for (bool cursor_shown : {true, false}) {
    SCOPED_TRACE(cursor_shown ? "the cursor shown" : "the cursor blinked away");
    std::vector<uint32_t> expected = text_picture(textscreen_cells(3), textscreen_look(3, true, cursor_shown));
    EXPECT_EQ(run.wait_until_shown([&](const Image& grab) { return text_mismatch(grab, expected); }), "");
  }
  // Blinking again: the characters of attributes 80h-FFh come and go.
  run.type({"x"});
  for (bool characters_shown : {true, false}) {
    SCOPED_TRACE(characters_shown ? "the blinking characters shown" : "the blinking characters blinked away");
    std::vector<uint32_t> expected = text_picture(textscreen_cells(4), textscreen_look(4, characters_shown));
    EXPECT_EQ(run.wait_until_shown([&](const Image& grab) { return text_mismatch(grab, expected); }), "");
  }
  run.type({"x"});
  EXPECT_EQ(run.wait_for_exit(), 0);
  EXPECT_EQ(run.traced("getch"), "120 120 120 120 ");
}

TEST_F(Window, KeysReachTheProgramAsAPcGivesThem) {
  struct Case {
    std::vector<std::string> keys;
    std::string codes;
  };
  const Case cases[] = {
      {{"a", "A", "exclam", "space", "1"}, "97 65 33 32 49"},
      {{"Return", "KP_Enter", "BackSpace", "Tab"}, "13 13 8 9"},
      {{"ctrl+a", "ctrl+c", "ctrl+z", "ctrl+Return", "ctrl+BackSpace"}, "1 3 26 10 127"},
      {{"Up", "Down", "Left", "Right"}, "0 72 0 80 0 75 0 77"},
      {{"Home", "End", "Prior", "Next", "Insert", "Delete"}, "0 71 0 79 0 73 0 81 0 82 0 83"},
      {{"F1", "F10", "F11", "F12"}, "0 59 0 68 0 133 0 134"},
      {{"shift+F1", "ctrl+F2", "alt+F3", "ctrl+Left", "shift+Tab"}, "0 84 0 95 0 106 0 115 0 15"},
      {{"alt+x", "alt+1"}, "0 45 0 120"},
      // The keypad with Num Lock off moves; Shift gives its digits.
      {{"KP_Home", "KP_Up", "KP_Delete", "shift+KP_End", "KP_Add", "KP_Multiply"}, "0 71 0 72 0 83 49 43 42"},
      // Ctrl turns some keys besides the letters into control codes, and others into nothing.
      {{"ctrl+2", "ctrl+6", "ctrl+minus", "ctrl+backslash", "ctrl+bracketright", "ctrl+space"}, "0 3 30 31 28 29 32"},
      {{"ctrl+1", "ctrl+semicolon", "ctrl+comma", "Print"}, ""},
      {{"alt+Escape", "alt+BackSpace", "ctrl+Tab", "alt+Tab", "shift+Return", "ctrl+Print"},
       "0 1 0 14 0 148 0 165 13 0 114"},
      // The enhanced keyboard's Alt codes of the main block (Alt+] would give 27, which ends the program).
      {{"alt+bracketleft", "alt+semicolon", "alt+apostrophe", "alt+grave", "alt+backslash", "alt+comma",
        "alt+period", "alt+slash", "alt+minus", "alt+equal", "alt+space"},
       "0 26 0 39 0 40 0 41 0 43 0 51 0 52 0 53 0 130 0 131 32"},
      // Ctrl+F11 and Ctrl+F12 are the window's own.
      {{"shift+F11", "shift+F12", "alt+F11", "alt+F12", "ctrl+F1", "alt+F10"}, "0 135 0 136 0 139 0 140 0 94 0 113"},
      // The grey keys with Ctrl and Alt; Shift leaves them.
      {{"ctrl+Up", "ctrl+Down", "ctrl+Home", "ctrl+End", "ctrl+Prior", "ctrl+Next", "ctrl+Insert", "ctrl+Delete"},
       "0 141 0 145 0 119 0 117 0 132 0 118 0 146 0 147"},
      {{"alt+Up", "alt+Down", "alt+Left", "alt+Right", "alt+Home", "alt+End", "alt+Prior", "alt+Next", "alt+Insert",
        "alt+Delete"},
       "0 152 0 160 0 155 0 157 0 151 0 159 0 153 0 161 0 162 0 163"},
      {{"shift+Up", "shift+Home", "shift+Delete"}, "0 72 0 71 0 83"},
      // The keypad's own keys with Ctrl and Alt (Alt with either Enter is the window's), and its 5 with Num Lock off.
      {{"KP_Divide", "ctrl+KP_Divide", "alt+KP_Divide", "ctrl+KP_Multiply", "alt+KP_Multiply", "ctrl+KP_Subtract",
        "alt+KP_Subtract", "ctrl+KP_Add", "alt+KP_Add", "ctrl+KP_Enter"},
       "47 0 149 0 164 0 150 0 55 0 142 0 74 0 144 0 78 10"},
      {{"KP_Begin", "ctrl+KP_Begin", "ctrl+KP_Home", "ctrl+KP_Up", "ctrl+KP_Insert", "ctrl+KP_Delete"},
       "0 76 0 143 0 119 0 141 0 146 0 147"},
      // With Num Lock on the keypad gives digits, and with Shift moves; Num Lock goes off again.
      {{"Num_Lock", "KP_Home", "KP_Prior", "KP_Delete", "shift+KP_Home", "shift+KP_Down", "Num_Lock"},
       "55 57 46 0 71 0 80"},
  };
  std::vector<std::string> keys;
  std::string expected;
  for (const Case& c : cases) {
    keys.insert(keys.end(), c.keys.begin(), c.keys.end());
    if (!c.codes.empty()) expected += c.codes + " ";
  }

  WindowRun run("facepair");
  ASSERT_TRUE(run.wait_for_window());
  run.type(keys);
  // Alt held over digits on the keypad keys in a character code: 6 and 5 make A;
  // 2, 2 and 4 make 224, a character, though the grey keys' E0h is not.
  run.xdotool("keydown", {"alt", "key", "KP_Right", "KP_Begin", "keyup", "alt"});
  run.xdotool("keydown", {"alt", "key", "KP_Down", "KP_Down", "KP_Left", "keyup", "alt"});
  run.type({"Escape", "x"});
  expected += "65 224 27 120 ";
  EXPECT_EQ(run.wait_for_exit(), 0);
  EXPECT_EQ(run.traced("getch"), expected);
}

TEST_F(Window, BreakKeysEndAPollingProgramAtOnce) {
  for (const char* key : {"ctrl+c", "ctrl+Pause"}) {
    SCOPED_TRACE(key);
    WindowRun run("picshow");
    ASSERT_TRUE(run.wait_for_window());
    run.type({"a", key});
    EXPECT_EQ(run.wait_for_exit(), 130);
  }
}

TEST_F(Window, ClosingOrTheQuitKeyEndsTheProcessFromAnyState) {
  struct Case {
    const char* program;
    std::vector<std::string> keys;
    const char* state;
  };
  const Case cases[] = {
      {"facepair", {}, "blocked in getch"},
      {"picshow", {"a"}, "in its unpaced frame loop"},
      {"effects", {"Escape"}, "counting in its busy-wait"},
      {"picshow", {"a", "Pause"}, "paused"},
  };
  for (const Case& c : cases) {
    for (bool quit_key : {false, true}) {
      SCOPED_TRACE(std::string(c.program) + " " + c.state + (quit_key ? ", Ctrl+F9" : ", closed"));
      WindowRun run(c.program);
      ASSERT_TRUE(run.wait_for_window());
      if (!c.keys.empty()) run.type(c.keys);
      if (quit_key) {
        run.type({"ctrl+F9"});
      } else {
        run.close();
      }
      EXPECT_EQ(run.wait_for_exit(), 0);
    }
  }
}

TEST_F(Window, EveryWayOutEndsAProgramReadingALineAtOnce) {
  // Our own programs in each of their reads of a line, after the answers to the reads before it.
  struct Read {
    const char* name;
    const char* program;
    std::vector<std::string> answers_before;
  };
  const Read reads[] = {
      {"scanf", "number", {}},
      {"gets", "number", {"3", "Return"}},
      {"fgets", "number", {"3", "Return", "n", "Return"}},
      {"DOS's line input (AH 0Ah)", "number", {"3", "Return", "n", "Return", "t", "Return"}},
      {"DOS's key read with echo (AH 01h)", "number", {"3", "Return", "n", "Return", "t", "Return", "w", "Return"}},
      {"getchar", "reads", {}},
      {"fread", "reads", {"a", "Return"}},
  };
  struct Way {
    const char* key;
    int status;
  };
  // No key: the window closed.
  const Way ways[] = {{"ctrl+F9", 0}, {nullptr, 0}, {"ctrl+c", 130}, {"ctrl+Pause", 130}};
  for (const Read& read : reads) {
    for (const Way& way : ways) {
      SCOPED_TRACE(std::string(read.name) + ", " + (way.key ? way.key : "closed"));
      WindowRun run(read.program);
      ASSERT_TRUE(run.wait_for_window());
      if (!read.answers_before.empty()) run.type(read.answers_before);
      auto answers = std::count(read.answers_before.begin(), read.answers_before.end(), "Return");
      EXPECT_TRUE(eventually([&] {
        std::string entered = run.traced("getch");
        size_t count = 0;
        for (size_t at = entered.find("13 "); at != std::string::npos; at = entered.find("13 ", at + 1)) ++count;
        return std::ptrdiff_t(count) == answers;
      }));
      if (way.key) {
        run.type({way.key});
      } else {
        run.close();
      }
      EXPECT_EQ(run.wait_for_exit(), way.status);
    }
  }
}

TEST_F(Window, ADosProgramSpinningInItsOwnCodePausesAndEndsByEitherWayOut) {
  for (bool quit_key : {false, true}) {
    SCOPED_TRACE(quit_key ? "Ctrl+F9" : "closed");
    WindowRun run("spin");
    ASSERT_TRUE(run.wait_for_window());
    // Its loop calls nothing: only the looks that tools/dos-cc's pass puts in it stop it.
    run.type({"Pause"});
    ASSERT_TRUE(eventually([&] { return run.trace_lines().back() == "pause"; }));
    run.type({"Pause"});
    run.type({"Pause"});
    ASSERT_TRUE(eventually([&] { return lines_starting(run.trace_lines(), "pause").size() == 2; }));
    EXPECT_EQ(lines_starting(run.trace_lines(), "resume").size(), 1u);
    if (quit_key) {
      run.type({"ctrl+F9"});
    } else {
      run.close();
    }
    EXPECT_EQ(run.wait_for_exit(), 0);
  }
}

TEST_F(Window, AMouseHandlerEndsAWaitThatCallsNothing) {
  WindowRun run("clickwait", {{"VGA_CONSOLE_COPY", "on"}});
  ASSERT_TRUE(run.wait_for_window());
  run.point_at(100, 100);
  run.xdotool("click", {"1"});
  EXPECT_EQ(run.wait_for_exit(), 0);
  EXPECT_EQ(run.standard_output(), "pressed\n");
}

TEST_F(Window, LosingTheXServerEndsTheRunAtOnceWithOneLine) {
  struct Case {
    const char* program;
    const char* keys;
    const char* state;
  };
  // The dump shows the program has started, after the window opened.
  const Case cases[] = {
      {"facepair", "dump:READY", "blocked in getch"},
      {"picshow", "a dump:READY", "in its unpaced frame loop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.state);
    PrivateXServer server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    std::string ready = scratch_path("ready.dump");
    std::string keys = c.keys;
    keys.replace(keys.find("READY"), 5, ready);
    WindowRun run(c.program, {{"DISPLAY", server.display()}, {"VGA_KEYS", keys}});
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(ready); })) << run.error_output();
    server.stop();
    EXPECT_EQ(run.wait_for_exit(), 129);
    EXPECT_EQ(run.error_output(),
              "window: the connection to the X server at " + server.display() + " broke; the run ends\n");
    EXPECT_EQ(run.last_trace_line(), "close 129");
  }
}

TEST_F(Window, TheTraceKeepsUpWithTheRunAndEndsWithTheClose) {
  WindowRun run("facepair");
  ASSERT_TRUE(run.wait_for_window());
  run.type({"Down"});
  // Long before the program ends: it waits for the next key meanwhile.
  EXPECT_TRUE(eventually([&] { return run.traced("getch") == "0 80 "; })) << run.traced("getch");
  run.close();
  EXPECT_EQ(run.wait_for_exit(), 0);
  EXPECT_EQ(run.last_trace_line(), "close 0");
}

TEST_F(Window, CtrlF5TakesTheNextFreeNameAndFollowsNoLink) {
  WindowRun run("facepair");
  ASSERT_TRUE(run.wait_for_window());
  std::filesystem::path folder = run.folder();
  // Names that something holds: a link to itself, and a link to a file not there.
  std::filesystem::create_symlink("facepair-2.png", folder / "facepair-2.png");
  std::filesystem::create_symlink("elsewhere.png", folder / "facepair-3.png");
  run.type({"ctrl+F5"});
  EXPECT_TRUE(eventually([&] { return run.error_output().ends_with("screenshot: facepair-4.png\n"); }))
      << run.error_output();
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "facepair-2.png"));
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "facepair-3.png"));
  EXPECT_FALSE(std::filesystem::exists(folder / "elsewhere.png"));
  EXPECT_TRUE(file_contents(folder / "facepair-4.png") == file_contents(folder / "facepair-1.png"));
  run.type({"Escape", "x"});
  EXPECT_EQ(run.wait_for_exit(), 0);
}

TEST_F(Window, AScreenshotThatCannotBeWrittenIsOneLineAndTheProgramRunsOn) {
  std::optional<WindowRun> run;
  {
    // Room for the trace, not for the picture's half a kilobyte.
    FileSizeLimit limit(256);
    run.emplace("facepair");
  }
  ASSERT_TRUE(run->wait_for_window());
  EXPECT_EQ(run->error_output(), "screenshot: cannot write facepair-N.png: File too large\n");
  // No picture and no part of one.
  EXPECT_EQ(names_in(run->folder()), (std::vector<std::string>{"stderr", "trace"}));
  run->type({"Escape", "x"});
  EXPECT_EQ(run->wait_for_exit(), 0);
  EXPECT_EQ(run->traced("getch"), "27 120 ");
}

TEST_F(Window, ALatencyLogThatCannotBeWrittenEndsTheRunWithItsOwnLine) {
  WindowRun unusable("facepair", {{"VGA_LATENCY_LOG", "/nonexistent-folder/keys.log"}});
  EXPECT_EQ(unusable.wait_for_exit(), 2);
  EXPECT_EQ(unusable.error_output(),
            "VGA_LATENCY_LOG: cannot write '/nonexistent-folder/keys.log': No such file or directory\n");

  // The first key that changes the picture gives the log its first line.
  WindowRun full("facepair", {{"VGA_LATENCY_LOG", "/dev/full"}});
  ASSERT_TRUE(full.wait_for_window());
  full.type({"Down"});
  EXPECT_EQ(full.wait_for_exit(), 2);
  std::string message = full.error_output();
  EXPECT_TRUE(message.ends_with("\nVGA_LATENCY_LOG: cannot write '/dev/full': No space left on device\n")) << message;
}

TEST_F(Window, TheTitleShowsTheProgramTheSpeedAndWhatHostKeysChanged) {
  WindowRun run("facepair", {{"VGA_CPU", "386"}});
  ASSERT_TRUE(run.wait_for_window());
  const std::string dash = " \u2014 ";
  EXPECT_EQ(run.title(), "facepair" + dash + "386 (33000 cycles/ms)");
  struct Step {
    std::string key;
    std::string title;
  };
  const Step steps[] = {
      {"ctrl+F11", "286 (12000 cycles/ms)"},
      {"ctrl+F11", "8086 (4770 cycles/ms)"},
      {"ctrl+F11", "8086 (4770 cycles/ms)"},
      {"ctrl+F12", "286 (12000 cycles/ms)"},
      {"ctrl+F12", "386 (33000 cycles/ms)"},
      {"ctrl+F12", "486 (66000 cycles/ms)"},
      {"ctrl+F12", "max speed"},
      {"ctrl+F12", "max speed"},
      {"ctrl+F11", "486 (66000 cycles/ms)"},
      {"Pause", "486 (66000 cycles/ms)" + dash + "paused"},
      {"ctrl+F8", "486 (66000 cycles/ms)" + dash + "paused" + dash + "muted"},
      {"alt+Pause", "486 (66000 cycles/ms)" + dash + "muted"},
      {"ctrl+F7", "486 (66000 cycles/ms)" + dash + "muted" + dash + "flash guard off"},
      {"ctrl+F8", "486 (66000 cycles/ms)" + dash + "flash guard off"},
      {"ctrl+F7", "486 (66000 cycles/ms)"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.key);
    run.type({step.key});
    std::string title = "facepair" + dash + step.title;
    EXPECT_TRUE(eventually([&] { return run.title() == title; })) << run.title();
  }
  // None of the host keys reached the program.
  run.type({"Escape", "x"});
  EXPECT_EQ(run.wait_for_exit(), 0);
  EXPECT_EQ(run.traced("getch"), "27 120 ");
}

TEST_F(Window, PauseHoldsTheProgramAndItsPictureUntilResumed) {
  // Without the flash guard, which would hold some of the picture's changes back.
  WindowRun run("picshow", {{"VGA_KEYS", "a"}, {"VGA_FLASH_GUARD", "off"}});
  ASSERT_TRUE(run.wait_for_window());
  run.type({"Pause"});
  // The program's thread writes the line as it stops, and the trace up to it.
  ASSERT_TRUE(eventually([&] { return run.trace_lines().back() == "pause"; }));
  std::vector<std::string> until_the_pause = run.trace_lines();

  // picshow's palette bursts change the picture many times a second at full
  // speed; paused, it stays, and a key waits in the keyboard.
  run.type({"Down"});
  std::optional<Image> before = run.grab();
  ASSERT_TRUE(before);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  std::optional<Image> during = run.grab();
  ASSERT_TRUE(during);
  EXPECT_TRUE(before->rgb == during->rgb) << "the picture changed during the pause";

  run.type({"Pause"});
  EXPECT_TRUE(eventually([&] {
    std::optional<Image> after = run.grab();
    return after && after->rgb != before->rgb;
  })) << "the picture did not change after the pause";
  // A second pause writes out the trace up to it.
  run.type({"Pause"});
  ASSERT_TRUE(eventually([&] { return lines_starting(run.trace_lines(), "pause").size() == 2; }));
  std::vector<std::string> lines = run.trace_lines();
  run.type({"ctrl+F9"});
  EXPECT_EQ(run.wait_for_exit(), 0);
  ASSERT_GT(lines.size(), until_the_pause.size());
  EXPECT_TRUE(std::equal(until_the_pause.begin(), until_the_pause.end(), lines.begin()));
  EXPECT_EQ(lines[until_the_pause.size()], "resume") << "an operation during the pause";
  std::vector<std::string> after(lines.begin() + until_the_pause.size(), lines.end());
  // The arrow typed during the pause is read after it (its scan code a
  // frame later, after the beep for the key still waiting).
  std::vector<std::string> reads = lines_starting(after, "getch");
  ASSERT_FALSE(reads.empty());
  EXPECT_EQ(reads[0], "getch 0");
  EXPECT_TRUE(lines_starting(until_the_pause, "getch 0").empty());
}

TEST_F(Window, TheSpeakerBeepsAt500HzFor100Milliseconds) {
  std::string recording = scratch_path("speaker.raw");
  // The script's arrow beeps; when the script is used up the person's keys take over.
  WindowRun run("picshow", {{"VGA_KEYS", "a down"}, {"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", recording}});
  ASSERT_TRUE(run.wait_for_window());

  // The speaker plays 16-bit mono samples at 48 kHz.
  constexpr int rate = 48000;
  std::vector<int16_t> samples;
  size_t first = 0, last = 0;
  bool recorded = eventually([&] {
    std::string bytes = file_contents(recording);
    samples.assign(bytes.size() / 2, 0);
    if (samples.empty()) return false;
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    auto loud = [](int16_t sample) { return std::abs(sample) > 1000; };
    auto start = std::find_if(samples.begin(), samples.end(), loud);
    if (start == samples.end()) return false;
    auto end = std::find_if(samples.rbegin(), samples.rend(), loud).base();
    first = start - samples.begin();
    last = end - samples.begin();
    // Done once a third of a second of silence follows the beep.
    return samples.size() - last > rate / 3;
  });
  ASSERT_TRUE(recorded) << samples.size() << " samples recorded";

  std::vector<size_t> rising;
  for (size_t index = first + 1; index < last; ++index) {
    if (samples[index - 1] < 0 && samples[index] >= 0) rising.push_back(index);
  }
  ASSERT_GE(rising.size(), 10u);
  double frequency = rate * double(rising.size() - 1) / double(rising.back() - rising.front());
  double milliseconds = 1000.0 * double(last - first) / rate;
  // picshow's sound(500), delay(100) and nosound(). The speaker is read once a
  // buffer of 512 samples (10.7 ms) and fades in and out over 3 ms, so the tone
  // sounds for 100 ms give or take one buffer and its fade.
  EXPECT_NEAR(frequency, 500, 5);
  EXPECT_NEAR(milliseconds, 100, 1000.0 * 512 / rate + 3);

  run.type({"Escape", "x"});
  EXPECT_EQ(run.wait_for_exit(), 0);
  EXPECT_EQ(run.traced("getch"), "97 0 80 27 120 ");
}

TEST_F(Window, MutedTheSpeakerStaysSilentUntilUnmuted) {
  std::string recording = scratch_path("speaker.raw");
  WindowRun run("picshow", {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", recording}});
  ASSERT_TRUE(run.wait_for_window());
  auto loud_samples = [&] {
    std::string bytes = file_contents(recording);
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return std::count_if(samples.begin(), samples.end(), [](int16_t sample) { return std::abs(sample) > 1000; });
  };
  run.type({"ctrl+F8"});
  ASSERT_TRUE(eventually([&] { return run.title().ends_with("muted"); })) << run.title();

  // The arrow beeps; a pause shows in the trace when the beep is over.
  run.type({"a", "Down"});
  ASSERT_TRUE(eventually([&] {
    run.type({"Pause"});
    bool paused = eventually([&] { return run.trace_lines().back() == "pause"; });
    bool beeped = !lines_starting(run.trace_lines(), "nosound").empty();
    if (paused && !beeped) run.type({"Pause"});
    return paused && beeped;
  }));
  // Half a second more of the recording, so the beep's time is in it whatever the audio's buffering.
  size_t recorded = file_contents(recording).size();
  EXPECT_TRUE(eventually([&] { return file_contents(recording).size() > recorded + 48000; }));
  EXPECT_EQ(loud_samples(), 0);

  run.type({"Pause", "ctrl+F8", "Down"});
  EXPECT_TRUE(eventually([&] { return loud_samples() > 0; })) << "no beep after unmuting";
  run.type({"ctrl+F9"});
  EXPECT_EQ(run.wait_for_exit(), 0);
  EXPECT_EQ(lines_starting(run.trace_lines(), "sound").size(), 2u);
}

TEST_F(Window, WithoutAnAudioDeviceTheProgramRunsSilently) {
  WindowRun run("picshow", {{"VGA_KEYS", "a down idle:1 esc x"}, {"SDL_AUDIODRIVER", "nonesuch"}});
  EXPECT_EQ(run.wait_for_exit(), 0);
  std::string message = run.error_output();
  EXPECT_EQ(message.rfind("sound: no audio device (", 0), 0u) << message;
  EXPECT_TRUE(message.ends_with("); the program runs silently\n")) << message;
  EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
}

// The largest whole multiple of 320 × 240 within nine tenths of the screen
// each way, which leaves room for a title bar, the frame and the panels.
TEST_F(Window, OpensAtTheLargestMultipleThatLeavesATenthOfTheScreen) {
  struct Case {
    std::string screen;
    std::string window;
  };
  const Case cases[] = {{"1600x1200", "1280x960"}, {"1280x1024", "960x720"}, {"800x600", "640x480"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    PrivateXServer server(c.screen);
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    WindowRun run("facepair", {{"DISPLAY", server.display()}});
    std::string on_server = "DISPLAY=" + server.display();
    std::string window;
    eventually([&] {
      std::optional<std::string> listed =
          run_command({"env", on_server, "xdotool", "search", "--onlyvisible", "--pid", std::to_string(run.pid())});
      if (listed) window = listed->substr(0, listed->find('\n'));
      return !window.empty();
    });
    ASSERT_FALSE(window.empty()) << run.error_output();
    std::optional<std::string> geometry = run_command({"env", on_server, "xdotool", "getwindowgeometry", window});
    ASSERT_TRUE(geometry);
    EXPECT_NE(geometry->find("Geometry: " + c.window + "\n"), std::string::npos) << *geometry;
  }
}

TEST_F(Window, WithoutAWindowSystemTheRunStopsBeforeTheProgramStarts) {
  struct Case {
    Environment environment;
    std::string reason;
  };
  const Case cases[] = {
      {{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, "no graphical session (neither DISPLAY nor WAYLAND_DISPLAY is set)"},
      {{{"DISPLAY", ":4711"}, {"WAYLAND_DISPLAY", ""}}, "no window system answers at DISPLAY=:4711"},
  };
  for (const Case& c : cases) {
    WindowRun run("picshow", c.environment);
    EXPECT_EQ(run.wait_for_exit(), 2);
    std::string message = run.error_output();
    EXPECT_EQ(message.rfind("VGA_DISPLAY: cannot open the window display: " + c.reason, 0), 0u) << message;
    // The other choices: the headless run among them, the window not.
    size_t choices = message.find("; set VGA_DISPLAY to one of ");
    ASSERT_NE(choices, std::string::npos) << message;
    std::string others = message.substr(choices);
    EXPECT_NE(others.find("none"), std::string::npos) << message;
    EXPECT_EQ(others.find("window"), std::string::npos) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_TRUE(run.traced("mode").empty());
  }

  // With a window system there, the window is what a run gets unasked.
  WindowRun unasked("picshow", {{"VGA_DISPLAY", ""}});
  EXPECT_TRUE(unasked.wait_for_window());
}

// What a recording of facepair from its start to one Down shows first and last.
struct FacepairPictures {
  Dump moved_dump;
  picture::RgbPicture start;
  picture::RgbPicture moved;
};

FacepairPictures facepair_pictures() {
  std::string start = scratch_path("start.dump"), moved = scratch_path("moved.dump");
  EXPECT_EQ(run_program("facepair", "dump:" + start + " down dump:" + moved + " esc x").status, 0);
  Dump moved_dump = read_dump(moved);
  return {moved_dump, picture_of(read_dump(start)), picture_of(moved_dump)};
}

// Whether the recording at path starts with one picture and ends with another.
std::string recording_mismatch(const std::string& path, const picture::RgbPicture& first,
                               const picture::RgbPicture& last) {
  Gif gif = decode_gif(path);
  if (gif.images.empty()) return "no images in " + path;
  GifPlayer player(gif);
  if (player.canvas() != first) return path + " starts with another picture";
  player.play_to(gif_length(gif));
  if (player.canvas() != last) return path + " ends with another picture";
  return "";
}

TEST_F(Window, TheHostKeyStartsAndStopsRecordingsUnderFreeNames) {
  FacepairPictures pictures = facepair_pictures();
  WindowRun run("facepair");
  ASSERT_TRUE(run.wait_for_window());
  // Someone else's recording keeps its name and its bytes.
  std::ofstream(run.folder() + "/facepair-1.gif") << "another recording";
  run.type({"ctrl+shift+F5"});
  EXPECT_TRUE(eventually([&] { return run.error_output().ends_with("recording: facepair-2.gif\n"); }))
      << run.error_output();
  run.type({"Down"});
  EXPECT_EQ(run.wait_until_shown([&](const Image& grab) {
    // Dark red, yellow and green.
    return picture_mismatch(grab, pictures.moved_dump, false, Palette::the_dumps, 3);
  }), "");
  run.type({"ctrl+shift+F5"});
  EXPECT_TRUE(eventually([&] { return run.error_output().ends_with("recording stopped: facepair-2.gif\n"); }))
      << run.error_output();
  EXPECT_EQ(recording_mismatch(run.folder() + "/facepair-2.gif", pictures.start, pictures.moved), "");

  // A recording that runs when the window closes is finished, and named once more.
  run.type({"ctrl+shift+F5"});
  EXPECT_TRUE(eventually([&] { return run.error_output().ends_with("recording: facepair-3.gif\n"); }))
      << run.error_output();
  run.close();
  EXPECT_EQ(run.wait_for_exit(), 0);
  EXPECT_TRUE(run.error_output().ends_with("recording stopped: facepair-3.gif\n")) << run.error_output();
  EXPECT_EQ(recording_mismatch(run.folder() + "/facepair-3.gif", pictures.moved, pictures.moved), "");
  EXPECT_EQ(file_contents(run.folder() + "/facepair-1.gif"), "another recording");
}

TEST_F(Window, TheScriptAndTheSettingRecordTheWindowsFrames) {
  FacepairPictures pictures = facepair_pictures();
  // The program's thread waits in real time beside a display, so that the
  // recording starts and ends on a still screen.
  WindowRun run("facepair",
                {{"VGA_KEYS", "record:scripted.gif wait:100 down wait:100 stop"}, {"VGA_RECORD", "whole.gif"}});
  ASSERT_TRUE(run.wait_for_window());
  // Keys typed meanwhile would come before the script's.
  EXPECT_TRUE(eventually([&] { return std::filesystem::exists(run.folder() + "/scripted.gif"); }));
  run.type({"Escape", "x"});
  EXPECT_EQ(run.wait_for_exit(), 0);
  // The script's record finished the setting's recording, and its stop its own.
  EXPECT_EQ(run.traced("record"), "whole.gif scripted.gif ");
  EXPECT_EQ(run.traced("getch"), "0 80 27 120 ");
  EXPECT_EQ(recording_mismatch(run.folder() + "/scripted.gif", pictures.start, pictures.moved), "");
  Gif whole = decode_gif(run.folder() + "/whole.gif");
  EXPECT_FALSE(whole.images.empty());
}

TEST_F(Window, LosingTheXServerStillFinishesTheRecording) {
  PrivateXServer server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  std::string ready = scratch_path("ready.dump");
  WindowRun run("picshow", {{"DISPLAY", server.display()}, {"VGA_KEYS", "a dump:" + ready}, {"VGA_RECORD", "run.gif"}});
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(ready); })) << run.error_output();
  server.stop();
  EXPECT_EQ(run.wait_for_exit(), 129);
  EXPECT_EQ(run.error_output(),
            "window: the connection to the X server at " + server.display() + " broke; the run ends\n");
  EXPECT_FALSE(decode_gif(run.folder() + "/run.gif").images.empty());
}

TEST_F(Window, ARecordingThatCannotBeWrittenIsOneLine) {
  struct Case {
    const char* owner;
    Environment settings;
    // Whether the person starts it.
    bool by_key;
    std::string line;
    std::optional<int> status;
  };
  // Picshow at full speed changes every colour in most frames; the window's
  // own screenshot still fits, and no trace competes for the room.
  const Case cases[] = {
      {"a person's", {{"VGA_TRACE", ""}}, true, "recording: cannot write picshow-1.gif: File too large\n", 0},
      {"the setting's", {{"VGA_TRACE", ""}, {"VGA_RECORD", "whole.gif"}}, false,
       "VGA_RECORD: cannot write the recording 'whole.gif': File too large\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.owner);
    std::unique_ptr<WindowRun> run;
    {
      FileSizeLimit limit(250000);
      run = std::make_unique<WindowRun>("picshow", c.settings);
    }
    ASSERT_TRUE(run->wait_for_window());
    run->type({"a"});
    if (c.by_key) {
      run->type({"ctrl+shift+F5"});
      EXPECT_TRUE(eventually([&] { return run->error_output().ends_with(c.line); })) << run->error_output();
      // The program runs on.
      run->type({"Escape", "x"});
    }
    EXPECT_EQ(run->wait_for_exit(), c.status);
    EXPECT_TRUE(run->error_output().ends_with(c.line)) << run->error_output();
    EXPECT_EQ(names_in(run->folder()), (std::vector<std::string>{"picshow-1.png", "stderr"}));
  }
}

}  // namespace

TEST_F(Window, ADosProgramShowsWhatItShowsHeadlessAndPrintsAsItRuns) {
  // A program built by tools/dos-cc, checked in headless (dos_programs_test):
  // in the window, with its traps beside the window's own, it draws the same.
  Dump golden = read_dump(std::string(GOLDEN_DIR) + "/genint.dump");
  // Shown in the window, the console's text leaves standard output alone unless a copy is asked for.
  for (std::string copy : {"on", ""}) {
    SCOPED_TRACE(copy);
    WindowRun run("genint", {{"VGA_CONSOLE_COPY", copy}});
    ASSERT_TRUE(run.wait_for_window());
    EXPECT_EQ(run.wait_until_shown([&](const Image& grab) {
      return picture_mismatch(grab, golden, false, Palette::the_dumps);
    }), "");
    // What its teletype drew is on standard output already.
    EXPECT_EQ(run.standard_output(), copy == "on" ? "OK" : "");
    run.type({"x"});
    EXPECT_EQ(run.wait_for_exit(), 0);
    EXPECT_EQ(run.traced("getch"), "120 ");
    EXPECT_EQ(run.standard_output(), copy == "on" ? "OK" : "");
  }
}

TEST_F(Window, TheFlashGuardKeepsPicshowAtFullSpeedToThreeFlashesASecond) {
  const std::string notice =
      "flash guard: frames that would flash more than three times a second are held back; Ctrl+F7, "
      "--flash-guard=off or VGA_FLASH_GUARD=off turns it off\n";
  struct Case {
    std::string name;
    Environment settings;
    std::vector<std::string> arguments;
    std::vector<std::string> keys;
    bool guarded;
  };
  const Case cases[] = {
      {"by default", {}, {}, {}, true},
      {"VGA_FLASH_GUARD=off", {{"VGA_FLASH_GUARD", "off"}}, {}, {}, false},
      {"--flash-guard=off", {}, {"--flash-guard=off"}, {}, false},
      {"Ctrl+F7", {}, {}, {"ctrl+F7"}, false},
      {"--flash-guard=on over VGA_FLASH_GUARD=off", {{"VGA_FLASH_GUARD", "off"}}, {"--flash-guard=on"}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Environment settings = c.settings;
    settings.emplace_back("VGA_KEYS", "a");
    WindowRun run("picshow", settings, c.arguments);
    ASSERT_TRUE(run.wait_for_window());
    if (!c.keys.empty()) run.type(c.keys);
    WindowReader reader(run.window());
    constexpr int step = 16;
    ASSERT_FALSE(reader.luminance(step).empty());
    std::optional<Image> grab = run.grab();
    ASSERT_TRUE(grab);

    FlashCount count;
    auto end = FlashCount::Clock::now() + std::chrono::seconds(3);
    while (FlashCount::Clock::now() < end) count.add(FlashCount::Clock::now(), reader.luminance(step));
    double share = count.largest_flashing_share();
    // A 10-degree field at a desktop's distance, 341 x 256 screen pixels, in samples.
    int in_a_field = count.most_flashing_in_a_field((grab->width + step - 1) / step, 341 / step, 256 / step);
    std::string measured = std::to_string(count.samples()) + " samples in 3 s, the median pixel flashing " +
                           std::to_string(count.median_flashes_per_second()) + " times a second, " +
                           std::to_string(in_a_field) + " samples of a field flashing over three times a second";
    if (c.guarded) {
      EXPECT_LT(in_a_field, 341 / step * (256 / step) / 4)
          << "a quarter of a 10-degree field flashed more than three times a second; " << measured;
      // The guard may first hold a frame before or after the window takes the screenshot key.
      const std::string screenshot = "screenshot: picshow-1.png\n";
      std::string said = run.error_output();
      EXPECT_TRUE(said == screenshot + notice || said == notice + screenshot) << said;
    } else {
      EXPECT_GT(share, 0.25) << "the picture did not flash; " << measured;
      EXPECT_GT(in_a_field, 341 / step * (256 / step) / 4) << measured;
    }
    std::cout << c.name << ": " << measured << "\n";
    if (c.arguments.empty() && c.keys.empty() && !c.guarded) {
      EXPECT_EQ(run.error_output(), "screenshot: picshow-1.png\n");
    }
    run.type({"ctrl+F9"});
    EXPECT_EQ(run.wait_for_exit(), 0);
  }
}

TEST_F(Window, TheFlashGuardHoldsALargeStrobingSquareToThreeFlashesASecondAndLeavesASmallOneAlone) {
  // The tests' strobe: a 96 x 96 square, over a quarter of a 10-degree field
  // in a 1280 x 960 window, and a 12 x 12 one, each strobing ten times a second.
  for (const GuardSetting& c : guard_settings) {
    SCOPED_TRACE(c.name);
    WindowRun run("strobe", c.settings);
    ASSERT_TRUE(run.wait_for_window());
    std::optional<Image> grab = run.grab();
    ASSERT_TRUE(grab);
    PictureOnScreen on_screen(*grab, 4.0 / 3);
    WindowReader reader(run.window());
    constexpr int step = 8;
    const int samples_across = (grab->width + step - 1) / step;
    auto sample_at = [&](int column, int row) {
      return static_cast<size_t>(on_screen.y(row) / step * samples_across + on_screen.x(column) / step);
    };
    FlashCount count;
    auto end = FlashCount::Clock::now() + std::chrono::seconds(3);
    while (FlashCount::Clock::now() < end) count.add(FlashCount::Clock::now(), reader.luminance(step));
    size_t large = count.most_transitions_in_a_second(sample_at(80, 100));
    size_t small = count.most_transitions_in_a_second(sample_at(246, 100));
    std::string measured = std::to_string(count.samples()) + " samples in 3 s, the large square making " +
                           std::to_string(large) + " transitions in a second, the small one " + std::to_string(small);
    if (c.guarded) {
      EXPECT_LE(large, 6u) << measured;
      EXPECT_GE(large, 2u) << measured;
      EXPECT_NE(run.error_output().find("flash guard: "), std::string::npos);
    } else {
      EXPECT_GT(large, 6u) << measured;
    }
    EXPECT_GT(small, 6u) << measured;
    std::cout << c.name << ": " << measured << "\n";
    run.type({"x"});
    EXPECT_EQ(run.wait_for_exit(), 0);
  }
}

TEST_F(Window, PaintsWhereThePointerIsPressedAndShowsTheDriversArrow) {
  // With the console's copy, where paint says what it drew.
  WindowRun run("paint", {{"VGA_CONSOLE_COPY", "on"}});
  ASSERT_TRUE(run.wait_for_window());
  std::optional<Image> first = run.grab();
  ASSERT_TRUE(first);
  PictureOnScreen on_screen(*first, 4.0 / 3);
  auto point_at = [&](int column, int row) { run.point_at(on_screen.x(column), on_screen.y(row)); };
  auto shows = [&](int column, int row, uint32_t colour) {
    return [=](const Image& grab) -> std::string {
      uint32_t shown = grab.at(on_screen.x(column), on_screen.y(row));
      if (shown == colour) return "";
      std::ostringstream problem;
      problem << "picture pixel " << column << "," << row << " shows " << std::hex << shown << ", not " << colour;
      return problem.str();
    };
  };
  auto shows_all = [](std::vector<std::function<std::string(const Image&)>> checks) {
    return [checks](const Image& grab) {
      for (const auto& check : checks) {
        if (std::string problem = check(grab); !problem.empty()) return problem;
      }
      return std::string();
    };
  };
  const uint32_t white = 0xFFFFFF, black = 0;
  // The arrow's inside (white) two rows below its tip, in the middle once the program has reset the driver.
  EXPECT_EQ(run.wait_until_shown(shows(161, 102, white)), "");
  point_at(40, 60);
  EXPECT_EQ(run.wait_until_shown(shows(41, 62, white)), "");
  // A stroke from 40,60 to 200,150 in ten moves with the left button held,
  // the arrow hidden meanwhile: so the grabs tell when paint has seen the
  // button go down and the stroke reach its end. Then to 300,30 with none.
  run.xdotool("mousedown", {"1"});
  EXPECT_EQ(run.wait_until_shown(shows(41, 62, black)), "");
  for (int step = 1; step <= 10; ++step) point_at(40 + 16 * step, 60 + 9 * step);
  EXPECT_EQ(run.wait_until_shown(shows_all({shows(120, 105, white), shows(200, 150, white)})), "");
  run.xdotool("mouseup", {"1"});
  EXPECT_EQ(run.wait_until_shown(shows(201, 152, white)), "");
  point_at(300, 30);
  EXPECT_EQ(run.wait_until_shown(shows_all({shows(120, 105, white), shows(200, 150, white), shows(250, 90, black),
                                            shows(301, 32, white), shows(300, 30, black)})),
            "");
  // The right button clears the picture. It is held until then, as a person's
  // click lasts: a program that polls the buttons misses a press and release
  // that both come between two of its looks, as it did on a PC.
  run.xdotool("mousedown", {"3"});
  EXPECT_EQ(run.wait_until_shown(shows(120, 105, black)), "");
  run.xdotool("mouseup", {"3"});
  run.type({"x"});
  EXPECT_EQ(run.wait_for_exit(), 0);
  EXPECT_EQ(run.standard_output(), "1 strokes, the last in colour 15\n");
}

TEST_F(Window, ShowsAConioMenusAttributesAndCursorInGrabsAndScreenshots) {
  Cells menu = read_cells(std::string(GOLDEN_DIR) + "/menu.text");
  // The underline after "Your choice: ", and the note in red that blinks.
  auto look = [](bool blinking, bool characters_shown, bool cursor_shown) {
    TextLook look;
    look.blinking = blinking;
    look.blinking_characters_shown = characters_shown;
    look.cursor_cell = cursor_shown ? 16 * 80 + 32 : -1;
    look.first_line = 13;
    look.last_line = 14;
    return look;
  };
  WindowRun run("menu");
  ASSERT_TRUE(run.wait_for_window());
  std::vector<std::string> shots;
  for (bool characters_shown : {true, false}) {
    for (bool cursor_shown : {true, false}) {
      SCOPED_TRACE(std::string(characters_shown ? "the note shown" : "the note blinked away") +
                   (cursor_shown ? ", the cursor shown" : ", the cursor blinked away"));
      std::vector<uint32_t> expected = text_picture(menu, look(true, characters_shown, cursor_shown));
      // Its text is thin: the blocks of colour are the black, the title's blue and the note's red.
      EXPECT_EQ(run.wait_until_shown([&](const Image& grab) { return text_mismatch(grab, expected, 3); }), "");
      std::vector<uint8_t> png = picture::encode_png(text_width, text_height, expected.data());
      shots.emplace_back(png.begin(), png.end());
    }
  }
  // Ctrl+F5 keeps the 720 × 400 picture of the moment, in one of the four halves of the blinks.
  run.type({"ctrl+F5"});
  EXPECT_TRUE(eventually([&] { return run.error_output().find("screenshot: menu-2.png\n") != std::string::npos; }))
      << run.error_output();
  std::string screenshot = file_contents(run.folder() + "/menu-2.png");
  EXPECT_NE(std::find(shots.begin(), shots.end(), screenshot), shots.end());
  // Bright backgrounds: only the cursor blinks.
  run.type({"2"});
  for (bool cursor_shown : {true, false}) {
    SCOPED_TRACE(cursor_shown ? "the cursor shown" : "the cursor blinked away");
    std::vector<uint32_t> expected = text_picture(menu, look(false, true, cursor_shown));
    EXPECT_EQ(run.wait_until_shown([&](const Image& grab) { return text_mismatch(grab, expected, 3); }), "");
  }
  run.type({"3"});
  EXPECT_EQ(run.wait_for_exit(), 0);
  EXPECT_EQ(run.traced("getch"), "50 51 ");
}
