// tools/dos-cc as a person bringing a program of the DOS era uses it: from the
// program's own folder, with the file names, line ends and include names of
// DOS, as the compiler of an old makefile, and stopping with the line of any
// inline assembly that cannot run here.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/launch.h"
#include "support/output_files.h"
#include "support/program_run.h"

namespace {

struct CommandRun {
  int status = -1;
  std::string output;
  std::string errors;
};

// A fresh folder of the test's own, by name.
std::string test_folder(const std::string& name) {
  std::filesystem::path folder = std::filesystem::path(scratch_path("folders")).parent_path() / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder.string();
}

void write_file(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Text with DOS's line ends.
std::string dos_text(const std::string& text) {
  std::string crlf;
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return crlf;
}

CommandRun run_in(const std::string& folder, const std::string& program, const std::vector<std::string>& arguments,
                  const Environment& settings = {}) {
  Launch launch;
  launch.program = program;
  launch.arguments = arguments;
  launch.folder = folder;
  launch.settings = {{"DOS_CC_BUILD", BUILD_DIR}};
  launch.settings.insert(launch.settings.end(), settings.begin(), settings.end());
  launch.output_path = folder + "/command.out";
  launch.error_path = folder + "/command.err";
  CommandRun run;
  pid_t child = start_program(launch);
  if (child < 0) return run;
  run.status = shell_status(wait_for_program(child));
  run.output = file_contents(launch.output_path);
  run.errors = file_contents(launch.error_path);
  return run;
}

const std::string dos_cc = std::string(SOURCE_DIR) + "/tools/dos-cc";

TEST(DosCc, BuildsAProgramWithDosNamesAndLineEndsFromItsOwnFolder) {
  std::string folder = test_folder("game");
  // A K&R main with no return, headers in any case and with backslashes, a local read before it is set.
  write_file(folder + "/GAME.C", dos_text("#include <STDIO.H>\n"
                                          "#include <CONIO.H>\n"
                                          "#include \"GFXLIB.H\"\n"
                                          "#include \"LIB\\KEYS.H\"\n"
                                          "main(argc, argv)\n"
                                          "int argc;\n"
                                          "char *argv[];\n"
                                          "{\n"
                                          "    int unset;\n"
                                          "    printf(\"%s %d %d %d\\n\", argv[1], argc, LEVELS, unset);\n"
                                          "    printf(\"%c\\n\", wait_key());\n"
                                          "}\n") +
                                     "\x1A" + "what an editor left past the end");
  write_file(folder + "/gfxlib.h", dos_text("#define LEVELS 3\n"));
  write_file(folder + "/lib/Keys.h", dos_text("int wait_key(void) { return getch(); }\n") + "\x1A");

  CommandRun build = run_in(folder, dos_cc, {"GAME.C"});
  ASSERT_EQ(build.status, 0) << build.errors;
  ASSERT_TRUE(std::filesystem::exists(folder + "/GAME"));

  CommandRun game = run_in(folder, folder + "/GAME", {"hello"}, {{"VGA_DISPLAY", "none"}, {"VGA_KEYS", "k"}});
  EXPECT_EQ(game.status, 0) << game.errors;
  EXPECT_EQ(game.output, "hello 2 3 0\nk\n");
}

TEST(DosCc, IsTheCompilerOfAnOldMakefile) {
  std::string folder = test_folder("made");
  write_file(folder + "/Makefile", "CC = " + dos_cc + "\nCXX = " + dos_cc +
                                       "\nCFLAGS = -O -DSTARS=5\n"
                                       "game: main.o draw.o\n"
                                       "\t$(CC) -o game main.o draw.o\n"
                                       "main.o: main.c draw.h\n"
                                       "draw.o: draw.cpp draw.h\n");
  write_file(folder + "/draw.h", "#ifdef __cplusplus\nextern \"C\"\n#endif\nint draw_stars(int count);\n");
  write_file(folder + "/main.c", "#include <stdio.h>\n#include \"draw.h\"\n"
                                 "void main(void) { printf(\"%d stars\\n\", draw_stars(STARS)); }\n");
  write_file(folder + "/draw.cpp", "#include <dos.h>\n#include \"draw.h\"\n"
                                   "int draw_stars(int count) {\n"
                                   "    unsigned char far *vga = (unsigned char far *)MK_FP(0xA000, 0);\n"
                                   "    for (int star = 0; star < count; star++) vga[star * 321] = 15;\n"
                                   "    int lit = 0;\n"
                                   "    for (unsigned offset = 0; offset < 64000U; offset++)\n"
                                   "        lit += vga[offset] == 15;\n"
                                   "    return lit;\n"
                                   "}\n");

  CommandRun make = run_in(folder, "/usr/bin/make", {"-s"});
  ASSERT_EQ(make.status, 0) << make.errors;
  CommandRun game = run_in(folder, folder + "/game", {}, {{"VGA_DISPLAY", "none"}});
  EXPECT_EQ(game.status, 0) << game.errors;
  EXPECT_EQ(game.output, "5 stars\n");
}

TEST(DosCc, StopsAtInlineAssemblyThatNeedsSegmentsNamingItsLine) {
  struct Case {
    std::string instruction;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"mov es, ax", "loads or uses a segment register"},
      {"mov al, es:[di]", "loads or uses a segment register"},
      {"les di, pointer", "loads a segment register"},
      {"mov al, [bx]", "addresses memory through a register"},
      {"rep stosb", "addresses memory through ES:DI or DS:SI"},
  };
  for (const Case& refused : cases) {
    SCOPED_TRACE(refused.instruction);
    std::string folder = test_folder("refused" + std::to_string(&refused - cases.data()));
    write_file(folder + "/PUTPIXEL.C", dos_text("unsigned long pointer;\n"
                                                "void main(void)\n"
                                                "{\n"
                                                "    _asm {\n"
                                                "        mov ax, 0A000h\n"
                                                "        " + refused.instruction + "\n"
                                                "    }\n"
                                                "}\n"));
    CommandRun build = run_in(folder, dos_cc, {"PUTPIXEL.C"});
    EXPECT_NE(build.status, 0);
    EXPECT_NE(build.errors.find("PUTPIXEL.C:6: error: '" + refused.instruction + "' " + refused.reason),
              std::string::npos)
        << build.errors;
    EXPECT_FALSE(std::filesystem::exists(folder + "/PUTPIXEL"));
  }
}

TEST(DosCc, KeepsATickWaitThroughPlainPointersReadingAtEachTurnAtEveryOptimisationLevel) {
  std::string folder = test_folder("wait");
  // Neither the handler's count nor the BIOS's tick is volatile: only the look
  // that the platform's pass puts in each loop tells the optimiser that a
  // handler may change them.
  write_file(folder + "/WAIT.C", dos_text("#include <dos.h>\n"
                                          "#include <stdio.h>\n"
                                          "void interrupt (*old_hook)();\n"
                                          "unsigned int counted;\n"
                                          "void interrupt count_tick() { counted++; old_hook(); }\n"
                                          "int main(void)\n"
                                          "{\n"
                                          "    unsigned int *seen = &counted;\n"
                                          "    unsigned long far *clock = (unsigned long far *)0x0040006CL;\n"
                                          "    unsigned long start;\n"
                                          "    old_hook = getvect(0x1C);\n"
                                          "    setvect(0x1C, count_tick);\n"
                                          "    while (*seen < 18)\n"
                                          "        ;\n"
                                          "    start = *clock;\n"
                                          "    while (*clock - start < 9)\n"
                                          "        ;\n"
                                          "    setvect(0x1C, old_hook);\n"
                                          "    printf(\"%u %lu\\n\", *seen, *clock - start);\n"
                                          "    return 0;\n"
                                          "}\n"));
  for (const std::string level : {"-O0", "-O1", "-O2", "-O3", "-Os"}) {
    SCOPED_TRACE(level);
    CommandRun build = run_in(folder, dos_cc, {level, "-o", "WAIT", "WAIT.C"});
    ASSERT_EQ(build.status, 0) << build.errors;
    CommandRun wait = run_in(folder, folder + "/WAIT", {}, {{"VGA_DISPLAY", "none"}, {"VGA_CPU", "386"}});
    EXPECT_EQ(wait.status, 0) << wait.errors;
    EXPECT_EQ(wait.output, "27 9\n");
  }
}

TEST(DosCc, NamesWhatItTakesForAnOptionItDoesNot) {
  std::string folder = test_folder("options");
  write_file(folder + "/a.c", "void main(void) {}\n");
  CommandRun build = run_in(folder, dos_cc, {"-ml", "a.c"});
  EXPECT_EQ(build.status, 2);
  EXPECT_EQ(build.errors, "dos-cc: unknown option -ml; it takes -o, -c, -I, -D, -U, -O, -g, -W, -w, -l and -L\n");
}

}  // namespace
