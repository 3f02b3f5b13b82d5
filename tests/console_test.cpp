#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "dos/host.h"
#include "dos/services.h"
#include "machine/machine.h"
#include "settings/key_script.h"
#include "support/program_run.h"

namespace {

platform::KeyScriptReader key_script;

// The console's host as a person at the keyboard gives it: the script types,
// and an empty keyboard answers "no key" instead of ending the run.
bool answer_from_key_script(bool asker_waits) {
  return key_script.answer_ask(asker_waits, machine::pc()) == platform::KeyScriptReader::Answer::typed;
}

void feed(const char* script) {
  dos::Host& host = dos::host();
  host.person_can_type = true;
  host.keys_wanted = answer_from_key_script;
  key_script.load(platform::parse_key_script("VGA_KEYS", script));
  while (machine::pc().keyboard.take()) {
  }
}

}  // namespace

TEST(Console, ExtendedKeyGivesZeroThenItsScanCodeWhichCountsAsWaiting) {
  feed("up f10 insert");
  EXPECT_EQ(dos::getch(), 0);
  EXPECT_NE(dos::kbhit(), 0);
  EXPECT_EQ(dos::getch(), 72);
  EXPECT_EQ(dos::getch(), 0);
  EXPECT_EQ(dos::getch(), 68);
  EXPECT_NE(dos::kbhit(), 0);
  EXPECT_EQ(dos::getch(), 0);
  EXPECT_EQ(dos::getch(), 82);
  EXPECT_EQ(dos::kbhit(), 0);
}

TEST(Console, GreyKeysCharacterE0GivesZeroThenTheScanCodeButAKeyedInE0IsACharacter) {
  feed("");
  struct Case {
    machine::Keystroke keystroke;
    std::vector<int> codes;
  };
  // The grey up arrow, the keypad's slash, Alt and 224 on the keypad, Alt+Tab.
  const Case cases[] = {{{0xE0, 72}, {0, 72}}, {{'/', 0xE0}, {'/'}}, {{0xE0, 0}, {224}}, {{0, 165}, {0, 165}}};
  for (const Case& c : cases) {
    machine::pc().keyboard.type(c.keystroke);
    for (int code : c.codes) {
      EXPECT_EQ(dos::getch(), code) << int(c.keystroke.character) << "," << int(c.keystroke.scan);
    }
    EXPECT_EQ(dos::kbhit(), 0);
  }
}

TEST(Console, TypeAheadKeepsOrderAndTheBufferDropsTheNewest) {
  feed("a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q ctrl-c");
  for (char expected = 'a'; expected <= 'o'; ++expected) {
    ASSERT_NE(dos::kbhit(), 0);
    ASSERT_EQ(dos::getch(), expected);
  }
  // p and q did not fit; the next token comes only now. Ctrl-C from getch is just 3.
  EXPECT_EQ(dos::getch(), 3);
  EXPECT_EQ(dos::kbhit(), 0);
}

TEST(Console, ScriptIsReadOnlyWhenTheKeyboardIsEmpty) {
  std::string dump_path = scratch_path("late.dump");
  feed(("x,y dump:" + dump_path + " z").c_str());
  EXPECT_EQ(dos::getch(), 'x');
  EXPECT_FALSE(std::filesystem::exists(dump_path));
  EXPECT_EQ(dos::getch(), 'y');
  EXPECT_FALSE(std::filesystem::exists(dump_path));
  EXPECT_EQ(dos::getch(), 'z');
  EXPECT_TRUE(std::filesystem::exists(dump_path));
}

TEST(Console, IdleAnswersKbhitButGetchPassesOverIt) {
  feed("idle:2 a idle:100 b idle:0 c");
  EXPECT_EQ(dos::kbhit(), 0);
  EXPECT_EQ(dos::kbhit(), 0);
  EXPECT_NE(dos::kbhit(), 0);
  EXPECT_EQ(dos::getch(), 'a');
  EXPECT_EQ(dos::kbhit(), 0);
  EXPECT_EQ(dos::getch(), 'b');
  EXPECT_NE(dos::kbhit(), 0);
  EXPECT_EQ(dos::getch(), 'c');
}

// The breaks end the process, so they are seen through a program that polls.
TEST(Console, BreakSeenByKbhitEndsTheProgramAtOnceInGraphicsMode) {
  for (const char* script : {"a ctrl-c", "a ctrl-break", "a idle:3 ctrl-c", "a x,ctrl-break"}) {
    ProgramRun run = run_program("picshow", script);
    EXPECT_EQ(run.status, 130) << script;
    ASSERT_FALSE(run.trace.empty()) << script;
    EXPECT_EQ(run.trace.back(), "break") << script;
    EXPECT_EQ(lines_starting(run.trace, "mode"), std::vector<std::string>{"mode 13"}) << script;
    EXPECT_TRUE(lines_starting(run.trace, "exit").empty()) << script;
  }
}

TEST(Console, CtrlCReadByGetchIsCodeThree) {
  ProgramRun run = run_program("picshow", "ctrl-c esc a");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(lines_starting(run.trace, "getch"), (std::vector<std::string>{"getch 3", "getch 27", "getch 97"}));
}

TEST(Console, HeadlessRunEndsWhenTheScriptRunsOut) {
  ProgramRun run = run_program("picshow", "a idle:2");
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.error_output, "VGA_KEYS: the key script ran out while the program waits for a key\n");
  EXPECT_EQ(lines_starting(run.trace, "kbhit"), (std::vector<std::string>{"kbhit 0", "kbhit 0"}));

  // Without VGA_KEYS at all there was no script to run out.
  ProgramRun without_script = run_program("picshow", "");
  EXPECT_EQ(without_script.status, 3);
  EXPECT_EQ(without_script.error_output, "VGA_KEYS: no key script was given, and the program waits for a key\n");
  EXPECT_EQ(lines_starting(without_script.trace, "mode"), std::vector<std::string>{"mode 13"});
}
