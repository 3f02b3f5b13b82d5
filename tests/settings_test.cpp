#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "display/host_controls.h"
#include "settings/key_script.h"
#include "settings/settings.h"
#include "support/program_run.h"

using machine::KeyPress;
using platform::ScriptToken;

namespace {

std::map<std::string, std::string> fake_environment;

const char* look_up_fake(const char* name) {
  auto found = fake_environment.find(name);
  return found == fake_environment.end() ? nullptr : found->second.c_str();
}

std::string setting_error(const std::map<std::string, std::string>& environment) {
  fake_environment = environment;
  try {
    platform::read_settings(look_up_fake);
  } catch (const platform::SettingError& error) {
    return error.what();
  }
  return "";
}

}  // namespace

TEST(KeyScript, KeysBecomeTheirKeystrokes) {
  struct Case {
    const char* name;
    uint8_t character;
    uint8_t scan;
  };
  const Case cases[] = {
      {"esc", 27, 1},   {"ESC", 27, 1},     {"enter", 13, 28},  {"space", 32, 57},  {"tab", 9, 15},
      {"backspace", 8, 14}, {"up", 0, 72},  {"down", 0, 80},    {"left", 0, 75},    {"right", 0, 77},
      {"home", 0, 71},  {"end", 0, 79},     {"pgup", 0, 73},    {"pgdn", 0, 81},    {"insert", 0, 82},
      {"delete", 0, 83}, {"f1", 0, 59},     {"f10", 0, 68},     {"F12", 0, 134},    {"ctrl-a", 1, 30},
      {"ctrl-c", 3, 46}, {"Ctrl-Z", 26, 44}, {"c", 'c', 46},    {"D", 'D', 32},     {"H", 'H', 35},
      {"1", '1', 2},    {",", ',', 51},     {"~", '~', 41},     {"\\", '\\', 43},   {":", ':', 39},
  };
  for (const Case& c : cases) {
    std::vector<ScriptToken> tokens = platform::parse_key_script("VGA_KEYS", c.name);
    ASSERT_EQ(tokens.size(), 1u) << c.name;
    ASSERT_EQ(tokens[0].kind, ScriptToken::Kind::keys) << c.name;
    ASSERT_EQ(tokens[0].keys.size(), 1u) << c.name;
    EXPECT_EQ(tokens[0].keys[0].keystroke, (machine::Keystroke{c.character, c.scan})) << c.name;
    EXPECT_FALSE(tokens[0].keys[0].is_break) << c.name;
  }
}

TEST(KeyScript, TokensOfEveryKind) {
  std::vector<ScriptToken> tokens =
      platform::parse_key_script("VGA_KEYS", "  down,esc\tidle:7\n shot:/tmp/a.png dump:out/b.dump ctrl-break TEXT:\"c d.cells\"");
  ASSERT_EQ(tokens.size(), 6u);
  ASSERT_EQ(tokens[0].keys.size(), 2u);
  EXPECT_EQ(tokens[0].keys[0].keystroke, (machine::Keystroke{0, 80}));
  EXPECT_EQ(tokens[0].keys[1].keystroke, (machine::Keystroke{27, 1}));
  EXPECT_EQ(tokens[1].kind, ScriptToken::Kind::idle);
  EXPECT_EQ(tokens[1].idle_count, 7u);
  EXPECT_EQ(tokens[2].kind, ScriptToken::Kind::shot);
  EXPECT_EQ(tokens[2].path, "/tmp/a.png");
  EXPECT_EQ(tokens[3].kind, ScriptToken::Kind::dump);
  EXPECT_EQ(tokens[3].path, "out/b.dump");
  ASSERT_EQ(tokens[4].keys.size(), 1u);
  EXPECT_TRUE(tokens[4].keys[0].is_break);
  EXPECT_EQ(tokens[5].kind, ScriptToken::Kind::text);
  EXPECT_EQ(tokens[5].path, "c d.cells");
  EXPECT_TRUE(platform::parse_key_script("VGA_KEYS", " \t\n").empty());

  tokens = platform::parse_key_script("VGA_KEYS", "record:out/r.gif  wait:250 STOP Wait:0 Record:\"my runs/a.gif\"");
  ASSERT_EQ(tokens.size(), 5u);
  EXPECT_EQ(tokens[4].kind, ScriptToken::Kind::record);
  EXPECT_EQ(tokens[4].path, "my runs/a.gif");
  EXPECT_EQ(tokens[0].kind, ScriptToken::Kind::record);
  EXPECT_EQ(tokens[0].path, "out/r.gif");
  EXPECT_EQ(tokens[1].kind, ScriptToken::Kind::wait);
  EXPECT_EQ(tokens[1].wait_ms, 250u);
  EXPECT_EQ(tokens[2].kind, ScriptToken::Kind::stop);
  EXPECT_EQ(tokens[3].kind, ScriptToken::Kind::wait);
  EXPECT_EQ(tokens[3].wait_ms, 0u);
  // Where each stands, for the messages that name one.
  EXPECT_EQ(tokens[1].number, 2u);
  EXPECT_EQ(tokens[1].column, 19u);
  EXPECT_EQ(tokens[3].number, 4u);
  EXPECT_EQ(tokens[3].column, 33u);

  tokens = platform::parse_key_script("VGA_KEYS", "mouse:0,0 PRESS:Left Mouse:639,199 release:LEFT press:right release:right");
  ASSERT_EQ(tokens.size(), 6u);
  EXPECT_EQ(tokens[0].kind, ScriptToken::Kind::mouse_move);
  EXPECT_EQ(tokens[0].mouse_x, 0);
  EXPECT_EQ(tokens[0].mouse_y, 0);
  EXPECT_EQ(tokens[2].kind, ScriptToken::Kind::mouse_move);
  EXPECT_EQ(tokens[2].mouse_x, 639);
  EXPECT_EQ(tokens[2].mouse_y, 199);
  const ScriptToken::Kind buttons[] = {ScriptToken::Kind::mouse_press, ScriptToken::Kind::mouse_release,
                                       ScriptToken::Kind::mouse_press, ScriptToken::Kind::mouse_release};
  const size_t button_tokens[] = {1, 3, 4, 5};
  for (size_t index = 0; index < 4; ++index) {
    const ScriptToken& token = tokens[button_tokens[index]];
    EXPECT_EQ(token.kind, buttons[index]) << index;
    EXPECT_EQ(token.button, index < 2 ? machine::MouseButton::left : machine::MouseButton::right) << index;
  }
}

TEST(KeyScript, ErrorsNameTheTokenAndItsColumn) {
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"esc escape", "VGA_KEYS: unknown key name 'escape' (token 2, column 5)"},
      {"up down,bogus", "VGA_KEYS: unknown key name 'bogus' (token 2, column 9)"},
      {"idle:x", "VGA_KEYS: idle wants a count of asks, as in idle:10, not 'idle:x' (token 1, column 1)"},
      {"a idle:", "VGA_KEYS: idle wants a count of asks, as in idle:10, not 'idle:' (token 2, column 3)"},
      {"idle:99999999999", "VGA_KEYS: idle wants a count of asks, as in idle:10, not 'idle:99999999999' (token 1, column 1)"},
      {"shot:", "VGA_KEYS: a file path must follow the colon in 'shot:' (token 1, column 1)"},
      {"esc text:", "VGA_KEYS: a file path must follow the colon in 'text:' (token 2, column 5)"},
      {"sleep:5", "VGA_KEYS: unknown kind of token 'sleep:5' (token 1, column 1)"},
      {"a wait:soon", "VGA_KEYS: wait wants a number of milliseconds, as in wait:500, not 'wait:soon' (token 2, column 3)"},
      {"wait:-1", "VGA_KEYS: wait wants a number of milliseconds, as in wait:500, not 'wait:-1' (token 1, column 1)"},
      {"record:", "VGA_KEYS: a file path must follow the colon in 'record:' (token 1, column 1)"},
      {"stop:now", "VGA_KEYS: unknown kind of token 'stop:now' (token 1, column 1)"},
      {"esc,,up", "VGA_KEYS: empty key name in 'esc,,up' (token 1, column 1)"},
      {"x ctrl-1", "VGA_KEYS: unknown key name 'ctrl-1' (token 2, column 3)"},
      {"\xc3\xa9", "VGA_KEYS: unknown key name '\xc3\xa9' (token 1, column 1)"},
      {"alt:256", "VGA_KEYS: alt wants a character code from 0 to 255, as in alt:130, not 'alt:256' (token 1, column 1)"},
      {"a alt:x", "VGA_KEYS: alt wants a character code from 0 to 255, as in alt:130, not 'alt:x' (token 2, column 3)"},
      {"esc shot:\"a b", "VGA_KEYS: no closing quote in 'shot:\"a b' (token 2, column 5)"},
      {"dump:\"a b\"c esc", "VGA_KEYS: nothing may follow the closing quote in 'dump:\"a b\"c' (token 1, column 1)"},
      {"shot:\"\" esc", "VGA_KEYS: a file path must follow the colon in 'shot:\"\"' (token 1, column 1)"},
      {"mouse:640,0", "VGA_KEYS: mouse wants a place from 0,0 to 639,199, as in mouse:320,100, not 'mouse:640,0' (token 1, column 1)"},
      {"x mouse:10,200", "VGA_KEYS: mouse wants a place from 0,0 to 639,199, as in mouse:320,100, not 'mouse:10,200' (token 2, column 3)"},
      {"mouse:10", "VGA_KEYS: mouse wants a place from 0,0 to 639,199, as in mouse:320,100, not 'mouse:10' (token 1, column 1)"},
      {"mouse:,5", "VGA_KEYS: mouse wants a place from 0,0 to 639,199, as in mouse:320,100, not 'mouse:,5' (token 1, column 1)"},
      {"mouse:1,2,3", "VGA_KEYS: mouse wants a place from 0,0 to 639,199, as in mouse:320,100, not 'mouse:1,2,3' (token 1, column 1)"},
      {"press:middle", "VGA_KEYS: press wants a mouse button, left or right, as in press:left, not 'press:middle' (token 1, column 1)"},
      {"a Release:", "VGA_KEYS: release wants a mouse button, left or right, as in release:left, not 'Release:' (token 2, column 3)"},
  };
  // A long token shows its start and its end.
  std::string long_script = "up k" + std::string(45, '1') + std::string(45, '2') + "z";
  std::string long_message = "VGA_KEYS: unknown key name 'k" + std::string(37, '1') + "..." + std::string(38, '2') +
                             "z' (token 2, column 4)";
  std::vector<Case> all_cases(std::begin(cases), std::end(cases));
  all_cases.push_back({long_script.c_str(), long_message.c_str()});
  for (const Case& c : all_cases) {
    try {
      platform::parse_key_script("VGA_KEYS", c.script);
      ADD_FAILURE() << "accepted " << c.script;
    } catch (const platform::SettingError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

// A path in double quotes may hold blanks; alt:N types character N of code
// page 437, as a PC types it with Alt held and N keyed on the keypad.
TEST(KeyScript, QuotedPathsAndCharacterCodes) {
  std::vector<ScriptToken> tokens =
      platform::parse_key_script("VGA_KEYS", "shot:\"my shots/a  b.png\" alt:130 DUMP:\"x\"\tAlt:0 shot:a\"b\" \"");
  ASSERT_EQ(tokens.size(), 6u);
  EXPECT_EQ(tokens[0].kind, ScriptToken::Kind::shot);
  EXPECT_EQ(tokens[0].path, "my shots/a  b.png");
  ASSERT_EQ(tokens[1].keys.size(), 1u);
  EXPECT_EQ(tokens[1].keys[0], (KeyPress{machine::Keystroke{130, 0}}));
  EXPECT_EQ(tokens[2].kind, ScriptToken::Kind::dump);
  EXPECT_EQ(tokens[2].path, "x");
  EXPECT_EQ(tokens[3].keys, (std::vector<KeyPress>{KeyPress{machine::Keystroke{0, 0}}}));
  // A quote inside a path that does not start with one is part of the path; alone it is the key.
  EXPECT_EQ(tokens[4].path, "a\"b\"");
  EXPECT_EQ(tokens[5].keys, (std::vector<KeyPress>{KeyPress{machine::Keystroke{'"', 40}}}));
}

TEST(KeyScript, QuotedPathsAndCharacterCodesReachTheProgram) {
  std::string path = scratch_path("a shot with blanks.png");
  ProgramRun run = run_program("facepair", "alt:130 alt:255 shot:\"" + path + "\" esc x");
  EXPECT_EQ(run.status, 0) << run.error_output;
  EXPECT_EQ(lines_starting(run.trace, "getch"),
            (std::vector<std::string>{"getch 130", "getch 255", "getch 27", "getch 120"}));
  EXPECT_EQ(lines_starting(run.trace, "shot"), std::vector<std::string>{"shot " + path});
  EXPECT_TRUE(std::filesystem::exists(path));
}

// Each kind of token in the table is read from its own example, which the
// fuzzers' dictionary holds, and --help shows its form and its help.
TEST(KeyScript, EveryKindReadsItsExampleAndIsInTheHelp) {
  std::string help = run_program("picshow", "x", {}, {"--help"}).output;
  for (const platform::ScriptTokenEntry& entry : platform::script_token_entries()) {
    EXPECT_EQ(platform::parse_key_script("VGA_KEYS", entry.example).size(), 1u) << entry.example;
    if (!entry.name.empty()) {
      std::string prefix = std::string(entry.name) + (entry.takes_argument ? ":" : "");
      EXPECT_EQ(entry.example.rfind(prefix, 0), 0u) << entry.example;
      // A kind's name takes no notice of case; keys are any other word.
      std::string upper(entry.example);
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      EXPECT_NO_THROW(platform::parse_key_script("VGA_KEYS", upper.substr(0, prefix.size()) +
                                                                 std::string(entry.example.substr(prefix.size()))));
    }
    EXPECT_NE(help.find("  " + std::string(entry.form)), std::string::npos) << entry.form;
    EXPECT_NE(help.find(std::string(entry.help.substr(0, entry.help.find(' ', 20)))), std::string::npos)
        << entry.help;
  }
}

TEST(Settings, ReadsEveryValidSetting) {
  fake_environment = {{"VGA_DISPLAY", "none"}, {"VGA_KEYS", "esc"}, {"VGA_TRACE", "t.log"}, {"VGA_TIME", "-86400"}};
  platform::Settings settings = platform::read_settings(look_up_fake);
  EXPECT_EQ(settings.display, "none");
  ASSERT_TRUE(settings.key_script);
  EXPECT_EQ(settings.key_script->size(), 1u);
  EXPECT_EQ(settings.trace_path, "t.log");
  EXPECT_EQ(settings.fixed_time, -86400);
  for (auto [speed, cycles_per_ms] : {std::pair{"max", 0u}, {"8086", 4770u}, {"486", 66000u}, {"2500", 2500u}}) {
    fake_environment = {{"VGA_CPU", speed}};
    EXPECT_EQ(platform::read_settings(look_up_fake).processor_speed, cycles_per_ms) << speed;
  }
  for (auto [aspect, square] : {std::pair{"4:3", false}, {"square", true}}) {
    fake_environment = {{"VGA_ASPECT", aspect}};
    EXPECT_EQ(platform::read_settings(look_up_fake).square_pixels, square) << aspect;
  }

  fake_environment = {{"VGA_RECORD", "out/run.gif"}};
  EXPECT_EQ(platform::read_settings(look_up_fake).record_path, "out/run.gif");

  fake_environment = {};
  settings = platform::read_settings(look_up_fake);
  EXPECT_TRUE(settings.record_path.empty());
  EXPECT_TRUE(settings.display.empty());
  EXPECT_FALSE(settings.key_script);
  EXPECT_FALSE(settings.fixed_time);
  EXPECT_FALSE(settings.square_pixels);
}

TEST(Settings, BadValuesAreRejectedWithOneLine) {
  EXPECT_EQ(setting_error({{"VGA_DISPLAY", "crt"}}),
            "VGA_DISPLAY: unknown display 'crt'; choose one of " + platform::joined_display_names());
  EXPECT_EQ(setting_error({{"VGA_TIME", "12x"}}), "VGA_TIME: not a whole number of seconds '12x'");
  EXPECT_EQ(setting_error({{"VGA_TIME", ""}}), "VGA_TIME: not a whole number of seconds ''");
  EXPECT_EQ(setting_error({{"VGA_TRACE", ""}}), "VGA_TRACE: an empty path; give a file to write");
  EXPECT_EQ(setting_error({{"VGA_LATENCY_LOG", " "}}), "VGA_LATENCY_LOG: an empty path; give a file to write");
  EXPECT_EQ(setting_error({{"VGA_RECORD", ""}}), "VGA_RECORD: an empty path; give a file to write");
  for (const char* speed : {"fast", "0", "", "386x", "99999999999", "m ax"}) {
    EXPECT_EQ(setting_error({{"VGA_CPU", speed}}),
              std::string("VGA_CPU: not a speed '") + speed +
                  "'; use max, 8086, 286, 386, 486 or a number of emulated cycles per millisecond");
  }
  for (const char* aspect : {"16:9", "squares", "", "4 :3"}) {
    EXPECT_EQ(setting_error({{"VGA_ASPECT", aspect}}),
              std::string("VGA_ASPECT: unknown aspect '") + aspect + "'; use 4:3 or square");
  }
}

// As key names do, every name ignores case, and no value minds the blanks around it.
TEST(Settings, NamesIgnoreCaseAndBlanksAroundAValueDoNotCount) {
  fake_environment = {{"VGA_DISPLAY", " NONE\t"}, {"VGA_CPU", "MAX "}, {"VGA_ASPECT", "\tSquare"},
                      {"VGA_TIME", " 42 "}, {"VGA_TRACE", " t.log "}, {"VGA_LATENCY_LOG", "\nkeys.log"}};
  platform::Settings settings = platform::read_settings(look_up_fake);
  EXPECT_EQ(settings.display, "none");
  EXPECT_EQ(settings.processor_speed, 0u);
  EXPECT_TRUE(settings.square_pixels);
  EXPECT_EQ(settings.fixed_time, 42);
  EXPECT_EQ(settings.trace_path, "t.log");
  EXPECT_EQ(settings.latency_log_path, "keys.log");
  for (auto [value, display] : {std::pair{"Window", "window"}, {"TERMINAL ", "terminal"}, {" nOnE", "none"}}) {
    fake_environment = {{"VGA_DISPLAY", value}};
    EXPECT_EQ(platform::read_settings(look_up_fake).display, display) << value;
  }
  fake_environment = {{"VGA_CPU", " 386\n"}};
  EXPECT_EQ(platform::read_settings(look_up_fake).processor_speed, 33000u);
  // The message shows the value it judged, without its blanks.
  EXPECT_EQ(setting_error({{"VGA_DISPLAY", " crt "}}),
            "VGA_DISPLAY: unknown display 'crt'; choose one of " + platform::joined_display_names());
}

// Without a display a recording's frames are taken at emulated times, which only a set speed gives.
TEST(Settings, AHeadlessRecordingNeedsASetSpeed) {
  const std::string problem = "no set speed for the recording ";
  const std::string reason = " without a display, whose frames are taken at emulated times; set VGA_CPU to 8086, "
                             "286, 386, 486 or a number of emulated cycles per millisecond";
  struct Case {
    std::map<std::string, std::string> environment;
    std::string message;
  };
  const Case cases[] = {
      {{{"VGA_DISPLAY", "none"}, {"VGA_RECORD", " run.gif"}}, "VGA_RECORD: " + problem + "'run.gif'" + reason},
      {{{"VGA_DISPLAY", "none"}, {"VGA_RECORD", "run.gif"}, {"VGA_CPU", "max"}},
       "VGA_RECORD: " + problem + "'run.gif'" + reason},
      {{{"VGA_DISPLAY", "none"}, {"VGA_KEYS", "a  Record:b.gif stop record:c.gif"}},
       "VGA_KEYS: " + problem + "'b.gif' (token 2, column 4)" + reason},
      {{{"VGA_DISPLAY", "none"}, {"VGA_RECORD", "run.gif"}, {"VGA_CPU", "386"}}, ""},
      {{{"VGA_DISPLAY", "none"}, {"VGA_KEYS", "a record:b.gif"}, {"VGA_CPU", "1"}}, ""},
      // Beside a display the frames are the display's, at their real times.
      {{{"VGA_DISPLAY", "window"}, {"VGA_RECORD", "run.gif"}}, ""},
      {{{"VGA_RECORD", "run.gif"}, {"VGA_KEYS", "record:b.gif"}}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(setting_error(c.environment), c.message);
  }
  fake_environment = {{"VGA_RECORD", " run.gif\t"}};
  EXPECT_EQ(platform::read_settings(look_up_fake).record_path, "run.gif");
}

// A bad setting stops the program before it switches any mode.
TEST(Settings, TheProgramStopsBeforeAnyModeSwitch) {
  struct Case {
    Environment environment;
    std::string message;
  };
  const Case cases[] = {
      {{{"VGA_KEYS", "esc esc nokey"}}, "VGA_KEYS: unknown key name 'nokey' (token 3, column 9)\n"},
      {{{"VGA_TIME", "soon"}}, "VGA_TIME: not a whole number of seconds 'soon'\n"},
      {{{"VGA_DISPLAY", "crt"}}, "VGA_DISPLAY: unknown display 'crt'; choose one of " +
                                     platform::joined_display_names() + "\n"},
  };
  for (const Case& c : cases) {
    std::string keys = c.environment[0].first == "VGA_KEYS" ? c.environment[0].second : "esc";
    Environment extra = c.environment[0].first == "VGA_KEYS" ? Environment{} : c.environment;
    ProgramRun run = run_program("picshow", keys, extra);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.error_output, c.message);
    EXPECT_TRUE(lines_starting(run.trace, "mode").empty());
  }
}

TEST(Settings, UnwritableShotDumpTextOrTraceEndsTheRunNamingThePath) {
  ProgramRun shot = run_program("picshow", "shot:/nonexistent-folder/a.png esc");
  EXPECT_EQ(shot.status, 2);
  EXPECT_EQ(shot.error_output, "VGA_KEYS: cannot write the shot '/nonexistent-folder/a.png': No such file or directory\n");

  ProgramRun dump = run_program("picshow", "dump:/nonexistent-folder/a.dump esc");
  EXPECT_EQ(dump.status, 2);
  EXPECT_EQ(dump.error_output, "VGA_KEYS: cannot write the dump '/nonexistent-folder/a.dump': No such file or directory\n");

  ProgramRun text = run_program("picshow", "text:/nonexistent-folder/a.cells esc");
  EXPECT_EQ(text.status, 2);
  EXPECT_EQ(text.error_output, "VGA_KEYS: cannot write the text '/nonexistent-folder/a.cells': No such file or directory\n");

  ProgramRun trace = run_program("picshow", "esc", {{"VGA_TRACE", "/nonexistent-folder/trace"}});
  EXPECT_EQ(trace.status, 2);
  EXPECT_EQ(trace.error_output, "VGA_TRACE: cannot write '/nonexistent-folder/trace': No such file or directory\n");
}

TEST(Options, EachVariableHasItsOptionNamedAfterIt) {
  for (const platform::SettingEntry& entry : platform::setting_entries()) {
    std::string option = "--";
    for (char c : entry.variable.substr(4)) option += c == '_' ? '-' : static_cast<char>(std::tolower(c));
    EXPECT_EQ(entry.option, option);
    EXPECT_FALSE(entry.value_form.empty()) << entry.variable;
    EXPECT_FALSE(entry.help.empty()) << entry.variable;
  }
}

TEST(Options, StandForTheVariablesAndWinOverThem) {
  struct Case {
    std::string variable;
    std::string option;
    std::string value;
    // A value the variable rejects, which the option's keeps from being read.
    std::string bad_value;
  };
  const Case cases[] = {
      {"VGA_DISPLAY", "--display", "none", "crt"},     {"VGA_KEYS", "--keys", "a down esc x", "nokey"},
      {"VGA_TIME", "--time", "7", "soon"},             {"VGA_CPU", "--cpu", "386", "fast"},
      {"VGA_ASPECT", "--aspect", "square", "16:9"},    {"VGA_FLASH_GUARD", "--flash-guard", "off", "maybe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    std::string keys = c.variable == "VGA_KEYS" ? c.value : "a esc x";
    std::string option = c.option + "=" + c.value;
    // A fixed time, so that picshow's generator makes the same palettes in every run.
    Environment with_variable = {{"VGA_TIME", "0"}, {c.variable, c.value}};
    Environment without_variable = {{"VGA_TIME", "0"}, {c.variable, ""}};
    Environment bad_variable = {{"VGA_TIME", "0"}, {c.variable, c.bad_value}};
    ProgramRun by_variable = run_program("picshow", keys, with_variable);
    ProgramRun by_option = run_program("picshow", keys, without_variable, {option});
    ProgramRun by_reserved_option = run_program("picshow", keys, without_variable, {"--vga-" + option.substr(2)});
    ProgramRun over_variable = run_program("picshow", keys, bad_variable, {option});
    ProgramRun bad_alone = run_program("picshow", keys, bad_variable);
    EXPECT_EQ(by_variable.status, 0) << by_variable.error_output;
    EXPECT_EQ(by_option.status, 0) << by_option.error_output;
    EXPECT_EQ(over_variable.status, 0) << over_variable.error_output;
    EXPECT_EQ(bad_alone.status, 2);
    EXPECT_FALSE(by_variable.trace.empty());
    EXPECT_EQ(by_option.trace, by_variable.trace);
    EXPECT_EQ(by_reserved_option.trace, by_variable.trace);
    EXPECT_EQ(over_variable.trace, by_variable.trace);
  }

  // --trace over VGA_TRACE, which run_program sets; the later of two options;
  // arguments that are no options are the program's, which it ignores.
  std::string trace = scratch_path("option.trace");
  ProgramRun plain = run_program("picshow", "a esc x", {{"VGA_TIME", "0"}});
  ProgramRun traced = run_program("picshow", "a esc x", {{"VGA_TIME", "0"}},
                                  {"picture.pgm", "--trace=/nonexistent/trace", "x", "--trace=" + trace});
  EXPECT_EQ(traced.status, 0) << traced.error_output;
  EXPECT_TRUE(traced.trace.empty());
  std::vector<std::string> lines;
  std::ifstream written(trace);
  for (std::string line; std::getline(written, line);) lines.push_back(line);
  EXPECT_EQ(lines, plain.trace);
}

TEST(Options, UnknownOrIncompleteOnesStopTheRunWithOneLine) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'; --help lists the options"},
      {{"-x", "--help"}, "unknown option '-x'; --help lists the options"},
      {{"--cpu"}, "--cpu: give its value, as in --cpu=SPEED"},
      {{"--cpu=fast"},
       "--cpu: not a speed 'fast'; use max, 8086, 286, 386, 486 or a number of emulated cycles "
       "per millisecond"},
      {{"--keys=esc nokey"}, "--keys: unknown key name 'nokey' (token 2, column 5)"},
      {{"--flash-guard=maybe"}, "--flash-guard: neither on nor off 'maybe'; use on or off"},
      {{"--display=crt"},
       "--display: unknown display 'crt'; choose one of " + platform::joined_display_names()},
      {{"--trace="}, "--trace: an empty path; give a file to write"},
      // The reserved form is named as it was given.
      {{"--vga-cpu=fast"},
       "--vga-cpu: not a speed 'fast'; use max, 8086, 286, 386, 486 or a number of emulated cycles "
       "per millisecond"},
      {{"--vga-bogus"}, "unknown option '--vga-bogus'; --help lists the options"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    ProgramRun run = run_program("picshow", "a esc x", {}, c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.error_output, c.message + "\n");
    EXPECT_TRUE(lines_starting(run.trace, "mode").empty());
  }
}

TEST(Options, HelpAndVersionSayTheirPieceWithoutRunningTheProgram) {
  // A bad setting does not stand in the way.
  for (const char* help : {"--help", "-h", "--vga-help"}) {
    ProgramRun run = run_program("picshow", "a esc x", {{"VGA_CPU", "fast"}}, {help});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.error_output, "");
    EXPECT_TRUE(run.trace.empty());
    EXPECT_EQ(run.output.rfind("Usage: picshow [OPTION]...\n", 0), 0u) << run.output;
    std::vector<std::string> wanted = {"Host keys", "Ctrl-] q", "idle:N", "shot:FILE", "mouse:X,Y", "release:right",
                                       "Exit statuses", "130"};
    for (const platform::SettingEntry& entry : platform::setting_entries()) {
      wanted.push_back(std::string(entry.option) + "=" + std::string(entry.value_form) + ", " +
                       std::string(entry.variable));
      wanted.emplace_back(entry.help);
    }
    for (const display::HostKey& key : display::host_keys) wanted.emplace_back(key.window_name);
    for (const std::string& text : wanted) EXPECT_NE(run.output.find(text), std::string::npos) << text;
    for (size_t start = 0, end; (end = run.output.find('\n', start)) != std::string::npos; start = end + 1) {
      EXPECT_LE(end - start, 80u) << run.output.substr(start, end - start);
    }
  }
  ProgramRun version = run_program("effects", "esc", {}, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output.rfind("effects 1.", 0), 0u) << version.output;
  EXPECT_EQ(std::count(version.output.begin(), version.output.end(), '\n'), 1);
  EXPECT_TRUE(version.trace.empty());
}
