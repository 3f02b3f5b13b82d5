// The files a headless run writes (its trace, the key script's shots and
// dumps, the latency log): each is written whole or not at all, a write that
// fails ends the run with one line and status 2, and no two outputs share a
// file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/output_files.h"
#include "support/program_run.h"

namespace {

namespace fs = std::filesystem;

void write_text(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A reader of a FIFO that opens it (so that the writer's open returns), reads
// as many bytes as it is told to, and leaves.
class LeavingReader {
 public:
  LeavingReader(const std::string& path, size_t bytes_to_read)
      : thread_([path, bytes_to_read] {
          int descriptor = open(path.c_str(), O_RDONLY);
          char buffer[4096];
          for (size_t read_so_far = 0; read_so_far < bytes_to_read;) {
            ssize_t count = read(descriptor, buffer, std::min(sizeof buffer, bytes_to_read - read_so_far));
            if (count <= 0) break;
            read_so_far += static_cast<size_t>(count);
          }
          close(descriptor);
        }) {}
  ~LeavingReader() { thread_.join(); }

 private:
  std::thread thread_;
};

std::string make_fifo(const std::string& name) {
  std::string path = scratch_path(name);
  EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
  return path;
}

bool is_whole_shot(const std::string& bytes) {
  static const std::string signature = "\x89PNG\r\n\x1a\n";
  static const std::string end = std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12);
  return bytes.starts_with(signature) && bytes.ends_with(end);
}

TEST(Outputs, AShotOrDumpThatCannotBeWrittenLeavesNoPartAndTheOldFileWhole) {
  struct Case {
    const char* kind;
    bool old_file;
  };
  const Case cases[] = {{"shot", false}, {"shot", true}, {"dump", false}, {"dump", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + (c.old_file ? " over an old file" : " to a new file"));
    std::string path = scratch_path(std::string("out.") + c.kind);
    fs::path folder = fs::path(path).parent_path();
    // Only this case's files.
    for (const char* earlier : {"out.shot", "out.dump"}) fs::remove(folder / earlier);
    std::string old_bytes = "an earlier run's whole file";
    if (c.old_file) write_text(path, old_bytes);
    ProgramRun run;
    {
      // Room for the trace, not for a shot of half a kilobyte or a 66 KB dump.
      FileSizeLimit limit(256);
      run = run_program("facepair", std::string(c.kind) + ":" + path + " esc x");
    }
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.error_output,
              "VGA_KEYS: cannot write the " + std::string(c.kind) + " " + quoted_in_message(path) + ": File too large\n");
    if (c.old_file) {
      EXPECT_EQ(file_contents(path), old_bytes);
    } else {
      EXPECT_FALSE(fs::exists(path)) << fs::file_size(path) << " bytes left";
    }
    // Nothing of the failed write stays behind, under any name.
    std::vector<std::string> names = {"facepair.stderr", "facepair.trace"};
    if (c.old_file) names.push_back(fs::path(path).filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names_in(folder), names);
  }
}

TEST(Outputs, OtherKindsOfPathAreWrittenThrough) {
  std::string expected_path = scratch_path("expected.png");
  ASSERT_EQ(run_program("facepair", "shot:" + expected_path + " esc x").status, 0);
  std::string expected = file_contents(expected_path);
  ASSERT_TRUE(is_whole_shot(expected));

  // A FIFO: the reader gets the whole shot.
  std::string fifo = make_fifo("shot.fifo");
  std::string from_fifo;
  std::thread reader([&] { from_fifo = file_contents(fifo); });
  ProgramRun through_fifo = run_program("facepair", "shot:" + fifo + " esc x");
  reader.join();
  EXPECT_EQ(through_fifo.status, 0) << through_fifo.error_output;
  EXPECT_TRUE(from_fifo == expected) << from_fifo.size() << " bytes came through";

  // Standard output, whatever it is.
  std::string output_path = scratch_path("standard.output");
  Launch launch;
  launch.program = "facepair";
  launch.settings = {{"VGA_DISPLAY", "none"}, {"VGA_KEYS", "shot:/dev/stdout esc x"}};
  launch.output_path = output_path;
  pid_t child = start_program(launch);
  ASSERT_GT(child, 0);
  EXPECT_EQ(shell_status(wait_for_program(child)), 0);
  EXPECT_TRUE(file_contents(output_path) == expected);

  // A symbolic link stays one, its file taking the shot.
  std::string target = scratch_path("target.png");
  std::string link = scratch_path("link.png");
  write_text(target, "old");
  fs::create_symlink(target, link);
  EXPECT_EQ(run_program("facepair", "shot:" + link + " esc x").status, 0);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(file_contents(target) == expected);
}

TEST(Outputs, ATraceThatCannotBeWrittenEndsTheRunWithStatus2) {
  struct Case {
    std::string name;
    const char* program;
    std::string keys;
    std::string trace_path;
    rlim_t room;
    std::string reason;
  };
  std::string on_a_full_disk = scratch_path("full-disk.trace");
  const Case cases[] = {
      // What the run leaves buffered at its end, and more than a buffer's worth on the way.
      {"a device with no room, a short run", "facepair", "esc x", "/dev/full", RLIM_INFINITY, "No space left on device"},
      {"a device with no room, a long run", "picshow", "a idle:100000 esc x", "/dev/full", RLIM_INFINITY,
       "No space left on device"},
      {"a file that fills the disk", "picshow", "a idle:100000 esc x", on_a_full_disk, 4096, "File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRun run;
    {
      FileSizeLimit limit(c.room);
      run = run_program(c.program, c.keys, {{"VGA_TRACE", c.trace_path}});
    }
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.error_output, "VGA_TRACE: cannot write " + quoted_in_message(c.trace_path) + ": " + c.reason + "\n");
  }
}

TEST(Outputs, AFifoWhoseReaderLeavesIsOneLineAndStatus2) {
  // More than a pipe holds, so that the writer always meets the reader's leaving.
  std::string dump_fifo = make_fifo("dump.fifo");
  {
    LeavingReader reader(dump_fifo, 100);
    ProgramRun run = run_program("facepair", "dump:" + dump_fifo + " esc x");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.error_output, "VGA_KEYS: cannot write the dump " + quoted_in_message(dump_fifo) + ": Broken pipe\n");
  }
  std::string trace_fifo = make_fifo("trace.fifo");
  {
    LeavingReader reader(trace_fifo, 0);
    ProgramRun run = run_program("picshow", "a idle:100000 esc x", {{"VGA_TRACE", trace_fifo}});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.error_output, "VGA_TRACE: cannot write " + quoted_in_message(trace_fifo) + ": Broken pipe\n");
  }
}

// Two outputs of a run of facepair that are one file: what the run names them by, and
// the line that says so.
struct SameFileCase {
  std::string keys;
  Environment settings;
  std::string message;
};

// The run stops before it starts, with status 2 and that one line.
void expect_refused_as_one_file(const std::string& keys, const Environment& settings, const std::string& message) {
  Launch launch;
  launch.program = "facepair";
  launch.settings = {{"VGA_DISPLAY", "none"}, {"VGA_KEYS", keys}};
  launch.settings.insert(launch.settings.end(), settings.begin(), settings.end());
  launch.error_path = scratch_path("error.output");
  pid_t child = start_program(launch);
  ASSERT_GT(child, 0);
  EXPECT_EQ(shell_status(wait_for_program(child)), 2);
  EXPECT_EQ(file_contents(launch.error_path), message + " are one file; give each output a file of its own\n");
}

TEST(Outputs, TwoOutputsInOneFileStopTheRunBeforeItStarts) {
  std::string trace = scratch_path("run.trace");
  std::string link_to_trace = scratch_path("link.trace");
  fs::create_symlink(trace, link_to_trace);
  std::string shot = scratch_path("a.png");
  const SameFileCase cases[] = {
      {"shot:" + trace + " esc x", {{"VGA_TRACE", trace}},
       "VGA_KEYS: the shot " + quoted_in_message(trace) + " and the trace " + quoted_in_message(trace)},
      {"esc dump:" + link_to_trace + " x", {{"VGA_TRACE", trace}},
       "VGA_KEYS: the dump " + quoted_in_message(link_to_trace) + " and the trace " + quoted_in_message(trace)},
      {"esc x", {{"VGA_TRACE", trace}, {"VGA_LATENCY_LOG", link_to_trace}},
       "VGA_LATENCY_LOG: the latency log " + quoted_in_message(link_to_trace) + " and the trace " +
           quoted_in_message(trace)},
      {"shot:" + shot + " esc dump:" + shot + " x", {{"VGA_TRACE", trace}},
       "VGA_KEYS: the dump " + quoted_in_message(shot) + " and the shot " + quoted_in_message(shot)},
      {"text:" + shot + " esc shot:" + shot + " x", {{"VGA_TRACE", trace}},
       "VGA_KEYS: the shot " + quoted_in_message(shot) + " and the text " + quoted_in_message(shot)},
      {"esc x", {{"VGA_TRACE", trace}, {"VGA_RECORD", link_to_trace}, {"VGA_CPU", "386"}},
       "VGA_RECORD: the recording " + quoted_in_message(link_to_trace) + " and the trace " + quoted_in_message(trace)},
      {"shot:" + shot + " esc record:" + shot + " x", {{"VGA_TRACE", trace}, {"VGA_CPU", "386"}},
       "VGA_KEYS: the recording " + quoted_in_message(shot) + " and the shot " + quoted_in_message(shot)},
  };
  for (const SameFileCase& c : cases) {
    SCOPED_TRACE(c.message);
    // An earlier run's trace, which a run that does not start leaves alone.
    write_text(trace, "an earlier trace\n");
    expect_refused_as_one_file(c.keys, c.settings, c.message);
    EXPECT_EQ(file_contents(trace), "an earlier trace\n");
  }

  // A shot taken again at its path replaces the one before; a device takes any number of outputs.
  ProgramRun again = run_program("facepair", "shot:" + shot + " esc shot:" + shot + " x");
  EXPECT_EQ(again.status, 0) << again.error_output;
  ProgramRun devices = run_program("facepair", "dump:/dev/null esc x", {{"VGA_LATENCY_LOG", "/dev/null"}});
  EXPECT_EQ(devices.status, 0) << devices.error_output;
}

TEST(Outputs, ALinkToAnOutputNotMadeYetIsThatOutputsFile) {
  // Links made before the trace they lead to: absolute, relative, and a link to a link.
  std::string trace = scratch_path("later.trace");
  std::string absolute = scratch_path("absolute.link");
  std::string relative = scratch_path("relative.link");
  std::string chained = scratch_path("chained.link");
  for (const std::string& link : {absolute, relative, chained}) fs::remove(link);
  fs::create_symlink(trace, absolute);
  fs::create_symlink(fs::path(trace).filename(), relative);
  fs::create_symlink(fs::path(relative).filename(), chained);
  const SameFileCase cases[] = {
      {"esc x", {{"VGA_RECORD", absolute}, {"VGA_CPU", "386"}},
       "VGA_RECORD: the recording " + quoted_in_message(absolute) + " and the trace " + quoted_in_message(trace)},
      {"shot:" + relative + " esc x", {},
       "VGA_KEYS: the shot " + quoted_in_message(relative) + " and the trace " + quoted_in_message(trace)},
      {"record:" + chained + " esc x", {{"VGA_CPU", "386"}},
       "VGA_KEYS: the recording " + quoted_in_message(chained) + " and the trace " + quoted_in_message(trace)},
      {"esc x", {{"VGA_LATENCY_LOG", chained}},
       "VGA_LATENCY_LOG: the latency log " + quoted_in_message(chained) + " and the trace " + quoted_in_message(trace)},
  };
  for (const SameFileCase& c : cases) {
    SCOPED_TRACE(c.message);
    fs::remove(trace);
    Environment settings = c.settings;
    settings.emplace_back("VGA_TRACE", trace);
    expect_refused_as_one_file(c.keys, settings, c.message);
    EXPECT_FALSE(fs::exists(trace));
  }
}

TEST(Outputs, TheLatencyLogIsCheckedAtTheStartOfEveryRun) {
  ProgramRun missing_folder = run_program("facepair", "esc x", {{"VGA_LATENCY_LOG", "/nonexistent-folder/keys.log"}});
  EXPECT_EQ(missing_folder.status, 2);
  EXPECT_EQ(missing_folder.error_output,
            "VGA_LATENCY_LOG: cannot write '/nonexistent-folder/keys.log': No such file or directory\n");
  EXPECT_TRUE(lines_starting(missing_folder.trace, "mode").empty());

  ProgramRun empty = run_program("facepair", "esc x", {{"VGA_LATENCY_LOG", "  "}});
  EXPECT_EQ(empty.status, 2);
  EXPECT_EQ(empty.error_output, "VGA_LATENCY_LOG: an empty path; give a file to write\n");
}

// Whatever bytes a path holds, its message is one line of plain text; a long
// one keeps its start and its end.
TEST(Outputs, MessagesShowControlBytesEscapedAndLongPathsShortened) {
  std::string long_folder = "/nonexistent-" + std::string(100, 'x');
  struct Case {
    std::string keys;
    Environment settings;
    std::string message;
  };
  const Case cases[] = {
      {"shot:/nonexistent/\x1b[31mred.png esc x", {},
       "VGA_KEYS: cannot write the shot '/nonexistent/\\x1b[31mred.png': No such file or directory\n"},
      {"esc x", {{"VGA_TRACE", "/nonexistent/\x1b]0;title\x07"}},
       "VGA_TRACE: cannot write '/nonexistent/\\x1b]0;title\\x07': No such file or directory\n"},
      {"dump:" + long_folder + "/last.dump esc x", {},
       "VGA_KEYS: cannot write the dump '/nonexistent-" + std::string(25, 'x') + "..." + std::string(29, 'x') +
           "/last.dump': No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ProgramRun run = run_program("facepair", c.keys, c.settings);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.error_output, c.message);
  }
}

}  // namespace
