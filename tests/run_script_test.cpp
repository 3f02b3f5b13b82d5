// tools/run.sh as a person uses it from a folder of their own: the real
// script, in a copy of the checkout whose build steps do nothing and whose
// programs are this build's.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/program_run.h"

namespace {

namespace fs = std::filesystem;

struct ScriptRun {
  int status = -1;
  std::string error_output;
};

class RunScript : public testing::Test {
 protected:
  void SetUp() override {
    fs::path folder = fs::path(scratch_path("run")).parent_path();
    checkout_ = folder / "checkout";
    caller_ = folder / "caller";
    fs::remove_all(checkout_);
    fs::remove_all(caller_);
    fs::create_directories(checkout_ / "tools");
    fs::create_directories(checkout_ / "build/default/bin");
    fs::create_directories(caller_);
    fs::copy_file(fs::path(SOURCE_DIR) / "tools/run.sh", checkout_ / "tools/run.sh");
    std::ofstream(checkout_ / "tools/packages.sh") << "build_packages=()\n"
                                                      "ensure_packages() { :; }\n"
                                                      "build_preset() { :; }\n"
                                                      "announce_first_build() { :; }\n"
                                                      "answer_help() { :; }\n";
    for (const char* program : {"picshow", "facepair", "effects"}) {
      fs::create_symlink(program_path(program), checkout_ / "build/default/bin" / program);
    }
  }

  // Runs the script from the caller's folder with the settings and arguments.
  ScriptRun run(const Environment& settings, const std::string& arguments) {
    std::string error_path = (caller_ / "stderr").string();
    std::string command = "cd " + shell_quoted(caller_.string()) + " && env -i";
    Environment environment = {{"VGA_DISPLAY", "none"}};
    environment.insert(environment.end(), settings.begin(), settings.end());
    for (const std::string& variable : program_environment(environment)) command += " " + shell_quoted(variable);
    command += " bash " + shell_quoted((checkout_ / "tools/run.sh").string()) + " " + arguments + " 2>" +
               shell_quoted(error_path);
    ScriptRun result;
    int status = std::system(command.c_str());
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream error(error_path);
    result.error_output.assign(std::istreambuf_iterator<char>(error), {});
    return result;
  }

  fs::path checkout_;
  fs::path caller_;
};

}  // namespace

TEST_F(RunScript, RunsTheProgramInTheCallersFolderWithItsOptions) {
  ScriptRun shot = run({{"VGA_TRACE", "trace"}}, "picshow '--keys=a shot:here.png esc x'");
  EXPECT_EQ(shot.status, 0) << shot.error_output;
  EXPECT_TRUE(fs::exists(caller_ / "here.png"));
  EXPECT_TRUE(fs::exists(caller_ / "trace"));
  EXPECT_FALSE(fs::exists(checkout_ / "here.png"));
  EXPECT_FALSE(fs::exists(checkout_ / "trace"));

  ScriptRun bad_option = run({}, "effects --cpu=fast");
  EXPECT_EQ(bad_option.status, 2);
  EXPECT_EQ(bad_option.error_output.rfind("--cpu: not a speed 'fast'", 0), 0u) << bad_option.error_output;

  ScriptRun no_program = run({}, "tetris");
  EXPECT_EQ(no_program.status, 2);
  EXPECT_EQ(no_program.error_output, "usage: tools/run.sh picshow|facepair|effects [OPTION]...\n");
}
