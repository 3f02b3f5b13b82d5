// tools/dos-cc as a person bringing a program of the DOS era uses it: from the
// program's own folder, with the file names, line ends and include names of
// DOS, as the compiler of an old makefile, and stopping with the line of any
// inline assembly that cannot run here.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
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
const std::vector<std::string> optimisation_levels = {"-O0", "-O1", "-O2", "-O3", "-Os"};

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

// The same refusal, or an unsupported form's one line, whatever the block's layout.
TEST(DosCc, HoldsEveryLayoutOfInlineAssemblyToTheSameCheck) {
  struct Case {
    std::string name;
    std::string body;
    std::string error;
  };
  const std::string segment = "'mov es, ax' loads or uses a segment register";
  const std::vector<Case> cases = {
      {"borland-brace-below", "    asm\n    {\n        mov ax, 0A000h\n        mov es, ax\n    }\n", "7: error: " + segment},
      {"microsoft-brace-below", "    _asm\n    {\n        mov ax, 0A000h\n        mov es, ax\n    }\n",
       "7: error: " + segment},
      {"brace-below-a-comment", "    __asm /* the screen */\n    // its segment\n    {\n        mov es, ax\n    }\n",
       "7: error: " + segment},
      {"borland-each-line", "    asm mov ax, 0A000h\n    asm mov es, ax\n", "5: error: " + segment},
      {"borland-one-line", "    asm { mov ax, 0A000h; mov es, ax }\n", "4: error: " + segment},
      {"microsoft-one-line", "    _asm mov ax, 0A000h _asm mov es, ax\n", "4: error: " + segment},
      {"in-a-macro", "#define SCREEN_SEGMENT _asm mov ax, 0A000h _asm mov es, ax\n    SCREEN_SEGMENT;\n",
       "4: error: 'mov es, ax' in a macro loads or uses a segment register"},
      {"borland-local-label", "    asm {\n        mov cx, 10\n    @1:\n        dec cx\n        jne @1\n    }\n",
       "6: error: '@1:' names something with @ (Borland's local labels"},
      {"nothing-on-its-line", "    asm\n    mov ax, 1\n", "4: error: inline assembly without an instruction on its line"},
  };
  for (const Case& refused : cases) {
    SCOPED_TRACE(refused.name);
    std::string folder = test_folder("layout-" + refused.name);
    write_file(folder + "/BLOCK.C", dos_text("void main(void)\n{\n\n" + refused.body + "}\n"));
    CommandRun build = run_in(folder, dos_cc, {"BLOCK.C"});
    EXPECT_EQ(build.status, 1);
    EXPECT_EQ(build.errors.rfind("BLOCK.C:" + refused.error, 0), 0u) << build.errors;
    EXPECT_EQ(std::count(build.errors.begin(), build.errors.end(), '\n'), 1) << build.errors;
    EXPECT_FALSE(std::filesystem::exists(folder + "/BLOCK"));
  }
}

// A message on main's line quotes the line as the user wrote it, at the user's column.
TEST(DosCc, QuotesMainsLineAsWritten) {
  struct Case {
    std::string file;
    std::string line;
    int column;
  };
  const std::vector<Case> cases = {
      {"VOIDMAIN.C", "void main(void) { return undefined_var; }", 26},
      {"INTMAIN.C", "int main(void) { return undefined_var; }", 25},
      {"OLDMAIN.C", "main() { return undefined_var; }", 17},
      {"VOIDMAIN.CPP", "void main(void) { return undefined_var; }", 26},
      {"INTMAIN.CPP", "int main(void) { return undefined_var; }", 25},
  };
  for (const Case& source : cases) {
    SCOPED_TRACE(source.file);
    std::string folder = test_folder("main-line-" + source.file);
    write_file(folder + "/" + source.file, dos_text("#include <stdio.h>\n" + source.line + "\n"));
    CommandRun build = run_in(folder, dos_cc, {source.file});
    EXPECT_EQ(build.status, 1);
    std::string expected = source.file + ":2:" + std::to_string(source.column) +
                           ": error: use of undeclared identifier 'undefined_var'\n" + source.line + "\n";
    EXPECT_NE(build.errors.find(expected), std::string::npos) << build.errors;
    EXPECT_EQ(build.errors.find("dos_program_main"), std::string::npos) << build.errors;
  }
}

// The last resort: a compiler that does not end is stopped, with the file named.
TEST(DosCc, StopsACompilerThatDoesNotEnd) {
  std::string folder = test_folder("endless");
  write_file(folder + "/build/stuck-compiler", "#!/bin/sh\nexec sleep 600\n");
  std::filesystem::permissions(folder + "/build/stuck-compiler", std::filesystem::perms::owner_all);
  write_file(folder + "/build/dos-cc/settings.sh", ". '" + std::string(BUILD_DIR) + "/dos-cc/settings.sh'\nc_compiler='" +
                                                       folder + "/build/stuck-compiler'\n");
  write_file(folder + "/SLOW.C", "void main(void) {}\n");
  CommandRun build =
      run_in(folder, dos_cc, {"SLOW.C"}, {{"DOS_CC_BUILD", folder + "/build"}, {"DOS_CC_COMPILE_SECONDS", "1"}});
  EXPECT_EQ(build.status, 1);
  EXPECT_EQ(build.errors,
            "dos-cc: SLOW.C: the compiler had not finished after 1 s and was stopped (DOS_CC_COMPILE_SECONDS sets how "
            "long it may take)\n");
  EXPECT_FALSE(std::filesystem::exists(folder + "/SLOW"));
}

TEST(DosCc, TheProgramKeepsItsArgumentsAndThePlatformTakesOnlyItsReservedOptions) {
  std::string folder = test_folder("arguments");
  write_file(folder + "/STARS.C", dos_text("#include <stdio.h>\n"
                                           "int main(int argc, char *argv[])\n"
                                           "{\n"
                                           "    int i;\n"
                                           "    for (i = 1; i < argc; i++) printf(\"[%s]\", argv[i]);\n"
                                           "    printf(\" %d\\n\", argv[argc] == NULL);\n"
                                           "    return 0;\n"
                                           "}\n"));
  CommandRun build = run_in(folder, dos_cc, {"STARS.C"});
  ASSERT_EQ(build.status, 0) << build.errors;
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string output;
    std::string errors;
  };
  const Case cases[] = {
      // The program's own, however much they look like the platform's.
      {{"--help", "--cpu=386", "-h", "x"}, 0, "[--help][--cpu=386][-h][x] 1\n", ""},
      // The reserved form is taken off, wherever it stands; a setting given so is used.
      {{"--vga-display=none", "a", "--vga-cpu=386", "b"}, 0, "[a][b] 1\n", ""},
      {{"--vga-cpu=fast", "a"}, 2, "",
       "--vga-cpu: not a speed 'fast'; use max, 8086, 286, 386, 486 or a number of emulated cycles per millisecond\n"},
      {{"--vga-bogus"}, 2, "", "unknown option '--vga-bogus'; --help lists the options\n"},
      {{"--vga-record"}, 2, "", "--vga-record: give its value, as in --vga-record=FILE\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    Environment settings = {{"VGA_DISPLAY", c.arguments[0] == "--vga-display=none" ? "" : "none"}};
    CommandRun run = run_in(folder, folder + "/STARS", c.arguments, settings);
    EXPECT_EQ(run.status, c.status) << run.errors;
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.errors, c.errors);
  }
  // The platform's help and version, which do not start the program.
  CommandRun help = run_in(folder, folder + "/STARS", {"--vga-help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.output.rfind("Usage: STARS [OPTION]...\n", 0), 0u) << help.output;
  EXPECT_NE(help.output.find("--vga-cpu=386"), std::string::npos);
  CommandRun version = run_in(folder, folder + "/STARS", {"--vga-version", "x"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output.rfind("STARS 1.", 0), 0u) << version.output;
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
  for (const std::string& level : optimisation_levels) {
    SCOPED_TRACE(level);
    CommandRun build = run_in(folder, dos_cc, {level, "-o", "WAIT", "WAIT.C"});
    ASSERT_EQ(build.status, 0) << build.errors;
    CommandRun wait = run_in(folder, folder + "/WAIT", {}, {{"VGA_DISPLAY", "none"}, {"VGA_CPU", "386"}});
    EXPECT_EQ(wait.status, 0) << wait.errors;
    EXPECT_EQ(wait.output, "27 9\n");
  }
}

TEST(DosCc, ChargesALoopItCanCountAsManyCyclesAtEveryOptimisationLevel) {
  std::string folder = test_folder("counted");
  // Loops that run a count known at their entry, calling nothing: over the
  // program's own array, into the video window through a pointer it is given
  // for a count it is given, reading the BIOS's tick count (whose reads trap,
  // and so stay counted at each turn: each waits for the next tick, as a poll),
  // and one too long to charge at once.
  write_file(folder + "/COUNTED.C", dos_text("#include <stdio.h>\n"
                                             "#include <stdlib.h>\n"
                                             "unsigned char table[4000];\n"
                                             "void smooth(unsigned char far *screen, int width, int y)\n"
                                             "{\n"
                                             "    int x;\n"
                                             "    for (x = 1; x < width - 1; x++)\n"
                                             "        screen[y * 320 + x] =\n"
                                             "            (screen[(y + 1) * 320 + x - 1] + screen[(y + 1) * 320 + x + 1]) >> 1;\n"
                                             "}\n"
                                             "int main(int argc, char *argv[])\n"
                                             "{\n"
                                             "    unsigned char far *screen = (unsigned char far *)0xA0000000L;\n"
                                             "    unsigned int far *ticks = (unsigned int far *)0x0040006CL;\n"
                                             "    unsigned long sum = 0;\n"
                                             "    int width = argc > 1 ? atoi(argv[1]) : 320;\n"
                                             "    unsigned int start = *ticks;\n"
                                             "    int i, y;\n"
                                             "    for (i = 0; i < 4000; i++)\n"
                                             "        table[i] = (unsigned char)(i * 7);\n"
                                             "    for (i = 0; i < 320; i++)\n"
                                             "        screen[199 * 320 + i] = table[i];\n"
                                             "    for (y = 198; y >= 100; y--)\n"
                                             "        smooth(screen, width, y);\n"
                                             "    for (i = 0; i < width / 16; i++)\n"
                                             "        sum += *ticks - start;\n"
                                             "    for (i = 0; i < 30000; i++)\n"
                                             "        sum += table[i % 4000];\n"
                                             "    for (i = 0; i < 320; i++)\n"
                                             "        sum += screen[100 * 320 + i];\n"
                                             "    printf(\"%lu\\n\", sum);\n"
                                             "    return 0;\n"
                                             "}\n"));
  std::string unoptimised_output;
  std::string unoptimised_trace;
  for (const std::string& level : optimisation_levels) {
    SCOPED_TRACE(level);
    CommandRun build = run_in(folder, dos_cc, {level, "-o", "COUNTED", "COUNTED.C"});
    ASSERT_EQ(build.status, 0) << build.errors;
    std::string trace = folder + "/counted" + level + ".trace";
    CommandRun run = run_in(folder, folder + "/COUNTED", {},
                            {{"VGA_DISPLAY", "none"}, {"VGA_CPU", "386"}, {"VGA_TRACE", trace}});
    ASSERT_EQ(run.status, 0) << run.errors;
    if (level == "-O0") {
      unoptimised_output = run.output;
      unoptimised_trace = file_contents(trace);
      EXPECT_NE(unoptimised_trace.find("\ncycles "), std::string::npos) << unoptimised_trace;
    }
    EXPECT_EQ(run.output, unoptimised_output);
    EXPECT_EQ(file_contents(trace), unoptimised_trace);
  }
}

TEST(DosCc, NamesWhatItTakesForAnOptionItDoesNot) {
  std::string folder = test_folder("options");
  write_file(folder + "/a.c", "void main(void) {}\n");
  CommandRun build = run_in(folder, dos_cc, {"-ml", "a.c"});
  EXPECT_EQ(build.status, 2);
  EXPECT_EQ(build.errors, "dos-cc: unknown option -ml; it takes -o, -c, -I, -D, -U, -O, -g, -W, -w, -l and -L\n");
}

// An output named as one of its inputs, most often -o and the source swapped,
// would be written over the source.
TEST(DosCc, RefusesToWriteOverAnInput) {
  std::string folder = test_folder("over");
  const std::string source = "void main(void) {}\n";
  std::filesystem::create_symlink("GAME.C", folder + "/LINK.C");
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  const Case cases[] = {
      {{"-o", "GAME.C", "GAME.C"}, "dos-cc: -o GAME.C names the input GAME.C; the output needs a file of its own\n"},
      {{"-c", "-oGAME.C", "GAME.C"}, "dos-cc: -o GAME.C names the input GAME.C; the output needs a file of its own\n"},
      {{"-o", "./OTHER.C", "GAME.C", "OTHER.C"},
       "dos-cc: -o ./OTHER.C names the input OTHER.C; the output needs a file of its own\n"},
      {{"-o", "LINK.C", "GAME.C"}, "dos-cc: -o LINK.C names the input GAME.C; the output needs a file of its own\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[1]);
    write_file(folder + "/GAME.C", source);
    write_file(folder + "/OTHER.C", "int other;\n");
    CommandRun build = run_in(folder, dos_cc, c.arguments);
    EXPECT_EQ(build.status, 2);
    EXPECT_EQ(build.errors, c.error);
    EXPECT_EQ(file_contents(folder + "/GAME.C"), source);
    EXPECT_EQ(file_contents(folder + "/OTHER.C"), "int other;\n");
  }
}

TEST(DosCc, AnswersHelpWithItsUsage) {
  std::string folder = test_folder("help");
  for (const char* option : {"--help", "-h"}) {
    SCOPED_TRACE(option);
    CommandRun help = run_in(folder, dos_cc, {option});
    EXPECT_EQ(help.status, 0) << help.errors;
    EXPECT_EQ(help.errors, "");
    EXPECT_EQ(help.output.rfind("usage: dos-cc [-o OUT]", 0), 0u) << help.output;
    for (const char* named : {"-o OUT", "-c ", "-I DIR", "DOS_CC_BUILD"}) {
      EXPECT_NE(help.output.find(named), std::string::npos) << named;
    }
  }
}

TEST(DosCc, GivenNoFileGivesTheUsageOfItsHelp) {
  std::string folder = test_folder("no_file");
  CommandRun help = run_in(folder, dos_cc, {"--help"});
  std::string usage = help.output.substr(0, help.output.find('\n') + 1);
  CommandRun build = run_in(folder, dos_cc, {"-O2"});
  EXPECT_EQ(build.status, 2);
  EXPECT_EQ(build.errors, "dos-cc: no file to build; " + usage);
}

// A fresh clone of this checkout, whose tools/dos-cc has built nothing yet.
std::string fresh_clone(const std::string& name) {
  std::string folder = test_folder(name);
  CommandRun clone = run_in(folder, "/usr/bin/git", {"clone", "-q", SOURCE_DIR, "checkout"});
  EXPECT_EQ(clone.status, 0) << clone.errors;
  return folder + "/checkout";
}

// A small program of the time that reaches the video memory and the BIOS.
const std::string small_program = "#include <dos.h>\n#include <stdio.h>\n"
                                  "void main(void)\n{\n"
                                  "    unsigned char far *vga = (unsigned char far *)MK_FP(0xA000, 0);\n"
                                  "    union REGS registers;\n"
                                  "    registers.h.ah = 0x0F;\n"
                                  "    int86(0x10, &registers, &registers);\n"
                                  "    vga[7] = 42;\n"
                                  "    printf(\"%d %d\\n\", registers.h.al, vga[7]);\n"
                                  "}\n";

// The driver's own build of the platform shows nothing of it: no warning of the project's own, none of make's.
void expect_no_warning(const CommandRun& build) {
  EXPECT_EQ(build.errors.find("warning"), std::string::npos) << build.errors;
}

// Only what a program needs of the platform: neither our programs nor the tests.
void expect_platform_alone(const std::string& checkout) {
  for (const char* unasked : {"picshow", "machine_test", "dos_cc_test", "number"}) {
    EXPECT_FALSE(std::filesystem::exists(checkout + "/build/default/bin/" + unasked)) << unasked;
  }
}

TEST(DosCcFreshClone, BuildsAProgramFromAnotherFolder) {
  std::string checkout = fresh_clone("clone-alone");
  std::string folder = test_folder("clone-alone-program");
  write_file(folder + "/SMALL.C", dos_text(small_program));

  CommandRun build = run_in(folder, checkout + "/tools/dos-cc", {"SMALL.C"}, {{"DOS_CC_BUILD", ""}});
  ASSERT_EQ(build.status, 0) << build.errors;
  expect_no_warning(build);
  expect_platform_alone(checkout);
  CommandRun run = run_in(folder, folder + "/SMALL", {}, {{"VGA_DISPLAY", "none"}});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.output, "3 42\n");
  std::filesystem::remove_all(std::filesystem::path(checkout).parent_path());
}

TEST(DosCcFreshClone, BuildsUnderAParallelMakeThatTheBuildOfThePlatformIgnores) {
  std::string checkout = fresh_clone("clone-make");
  std::string folder = test_folder("clone-make-programs");
  std::string makefile = "CC = " + checkout + "/tools/dos-cc\nall: one two three four\n";
  for (const char* name : {"one", "two", "three", "four"}) {
    write_file(folder + "/" + name + ".c", small_program);
    makefile += std::string(name) + ": " + name + ".c\n\t$(CC) -o $@ $<\n";
  }
  write_file(folder + "/Makefile", makefile);

  CommandRun make = run_in(folder, "/usr/bin/make", {"-s", "-j16"}, {{"DOS_CC_BUILD", ""}});
  ASSERT_EQ(make.status, 0) << make.errors;
  expect_no_warning(make);
  expect_platform_alone(checkout);

  // A change to the platform is built once more, and the makefile's -B remakes the programs, not the platform.
  std::string untouched = checkout + "/build/default/vga_/libvga_machine.a";
  struct stat before {};
  ASSERT_EQ(stat(untouched.c_str(), &before), 0);
  std::filesystem::last_write_time(checkout + "/vga_/dos/console.cpp", std::filesystem::file_time_type::clock::now());
  CommandRun again = run_in(folder, "/usr/bin/make", {"-s", "-B", "-j16"}, {{"DOS_CC_BUILD", ""}});
  ASSERT_EQ(again.status, 0) << again.errors;
  expect_no_warning(again);
  struct stat after {};
  ASSERT_EQ(stat(untouched.c_str(), &after), 0);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  for (const char* name : {"one", "two", "three", "four"}) {
    CommandRun run = run_in(folder, folder + "/" + name, {}, {{"VGA_DISPLAY", "none"}});
    EXPECT_EQ(run.status, 0) << name << run.errors;
    EXPECT_EQ(run.output, "3 42\n") << name;
  }
  std::filesystem::remove_all(std::filesystem::path(checkout).parent_path());
}

TEST(DosCc, WorksInstalledFromAnyFolder) {
  std::string prefix = test_folder("installed");
  CommandRun install = run_in(prefix, CMAKE_COMMAND, {"--install", BUILD_DIR, "--prefix", prefix});
  ASSERT_EQ(install.status, 0) << install.errors;
  std::string folder = test_folder("installed-program");
  write_file(folder + "/KEY.C", dos_text("#include <conio.h>\n#include <stdio.h>\n"
                                         "void main(void) { printf(\"%c\\n\", getch()); }\n"));

  // Neither a build folder of ours nor the checkout's.
  CommandRun build = run_in(folder, prefix + "/bin/dos-cc", {"KEY.C"}, {{"DOS_CC_BUILD", ""}});
  ASSERT_EQ(build.status, 0) << build.errors;
  EXPECT_EQ(build.errors, "");
  CommandRun key = run_in(folder, folder + "/KEY", {}, {{"VGA_DISPLAY", "none"}, {"VGA_KEYS", "q"}});
  EXPECT_EQ(key.status, 0) << key.errors;
  EXPECT_EQ(key.output, "q\n");
  // Each program to its end by its keys.
  const std::vector<std::pair<std::string, std::string>> programs = {
      {"picshow", "a esc x"}, {"facepair", "esc x"}, {"effects", "esc esc esc esc esc esc esc"}};
  for (const auto& [program, keys] : programs) {
    CommandRun run = run_in(folder, prefix + "/bin/" + program, {}, {{"VGA_DISPLAY", "none"}, {"VGA_KEYS", keys}});
    EXPECT_EQ(run.status, 0) << program << run.errors;
  }
  std::filesystem::remove_all(prefix);
}

}  // namespace
