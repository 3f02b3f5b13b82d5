// Whole processes: picshow headless for 50000 frames, its key script nothing
// but idles, as fast as this machine runs it; picshow recorded headless for
// 10 s of emulated time at 386; a trivial headless run's start and end
// beside an empty program's; and tools/dos-cc building a small program beside
// clang building it.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int frames = 50000;

// The first key starts the frame loop; each frame then asks twice for a key,
// and the frame after the idles reads Esc and finds the last key waiting.
std::string picshow_keys() { return "a idle:" + std::to_string(2 * frames - 2) + " esc x"; }

// Runs a program with the environment's settings but ours and those given;
// returns its exit status.
int run(const std::string& executable, const std::vector<std::string>& settings,
        std::vector<std::string> words = {}) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    if (std::strncmp(*entry, "VGA_", 4) != 0 && std::strncmp(*entry, "DOS_CC_", 7) != 0) {
      environment.emplace_back(*entry);
    }
  }
  environment.insert(environment.end(), settings.begin(), settings.end());
  std::vector<char*> environment_pointers;
  for (std::string& entry : environment) environment_pointers.push_back(entry.data());
  environment_pointers.push_back(nullptr);

  std::vector<char*> arguments = {const_cast<char*>(executable.c_str())};
  for (std::string& word : words) arguments.push_back(word.data());
  arguments.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawn(&child, executable.c_str(), nullptr, nullptr, arguments.data(), environment_pointers.data()) != 0) {
    return -1;
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs picshow headless with the key script, a fixed seed, so every run makes
// the same palette bursts, and the settings given.
int run_picshow(const std::string& keys, const std::vector<std::string>& settings = {}) {
  std::vector<std::string> all = {"VGA_DISPLAY=none", "VGA_KEYS=" + keys, "VGA_TIME=0"};
  all.insert(all.end(), settings.begin(), settings.end());
  return run(std::string(PROGRAMS_DIR) + "/picshow", all);
}

void picshow_headless(benchmark::State& state) {
  std::string keys = picshow_keys();
  for (auto _ : state) {
    if (run_picshow(keys) != 0) {
      state.SkipWithError("picshow did not end with status 0");
      break;
    }
  }
  state.counters["frames"] = frames;
  state.counters["frames_per_second"] = benchmark::Counter(frames, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(picshow_headless)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);

// The first key starts the frame loop; its frames then take 9.99 s of
// emulated time at 386, a palette burst every fifth.
void picshow_recording_10_seconds(benchmark::State& state) {
  std::string path = (std::filesystem::temp_directory_path() / ("picshow-bench-" + std::to_string(getpid()) + ".gif")).string();
  for (auto _ : state) {
    if (run_picshow("a idle:404 esc x", {"VGA_CPU=386", "VGA_RECORD=" + path}) != 0) {
      state.SkipWithError("the recording run did not end with status 0");
      break;
    }
  }
  std::error_code error;
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path, error));
  std::filesystem::remove(path, error);
}
BENCHMARK(picshow_recording_10_seconds)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);

// facepair headless to its end at once: it draws both faces, takes Esc and a key, and exits.
void headless_start(benchmark::State& state) {
  const std::string facepair = std::string(PROGRAMS_DIR) + "/facepair";
  for (auto _ : state) {
    if (run(facepair, {"VGA_DISPLAY=none", "VGA_KEYS=esc x"}) != 0) {
      state.SkipWithError("facepair did not end with status 0");
      break;
    }
  }
}
BENCHMARK(headless_start)->Unit(benchmark::kMillisecond)->UseRealTime();

// A C++ program whose main returns at once, built as the programs are.
void empty_program_start(benchmark::State& state) {
  const std::string empty = std::string(PROGRAMS_DIR) + "/empty_program";
  for (auto _ : state) {
    if (run(empty, {}) != 0) {
      state.SkipWithError("the empty program did not end with status 0");
      break;
    }
  }
}
BENCHMARK(empty_program_start)->Unit(benchmark::kMillisecond)->UseRealTime();

// A small program in standard C, which both compilers take as it is.
std::string small_source() {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / ("dos-cc-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::string source = (folder / "small.c").string();
  std::ofstream(source) << "#include <stdio.h>\n"
                           "int main(void)\n{\n    int i, sum = 0;\n"
                           "    for (i = 0; i < 10; i++) sum += i;\n"
                           "    printf(\"%d\\n\", sum);\n    return 0;\n}\n";
  return source;
}

void build_small_program(benchmark::State& state, const std::string& compiler) {
  std::string source = small_source();
  std::string program = source.substr(0, source.size() - 2);
  // The first build may build the platform; the benchmark is of those after it.
  if (run(compiler, {}, {source, "-o", program}) != 0) {
    state.SkipWithError("the small program did not build");
    return;
  }
  for (auto _ : state) {
    if (run(compiler, {}, {source, "-o", program}) != 0) {
      state.SkipWithError("the small program did not build");
      break;
    }
  }
  std::filesystem::remove_all(std::filesystem::path(source).parent_path());
}

// With the platform as the last build left it, as in a makefile's every link.
void dos_cc_small_program(benchmark::State& state) { build_small_program(state, SOURCE_DIR "/tools/dos-cc"); }
BENCHMARK(dos_cc_small_program)->Unit(benchmark::kMillisecond)->UseRealTime();

void clang_small_program(benchmark::State& state) { build_small_program(state, CLANG); }
BENCHMARK(clang_small_program)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
