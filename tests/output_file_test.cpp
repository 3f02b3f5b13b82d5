#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "picture/output_file.h"
#include "support/output_files.h"
#include "support/program_run.h"

namespace {

std::string folder_of(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }

// More than the file's own buffer holds, so that some of it reaches the disk before the commit.
std::vector<uint8_t> long_text() {
  std::string text;
  for (int line = 0; line < 20000; ++line) text += "line " + std::to_string(line) + "\n";
  return std::vector<uint8_t>(text.begin(), text.end());
}

std::string as_string(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(OutputFile, TheOldFileStaysUntilTheCommit) {
  std::string path = scratch_path("file.txt");
  std::ofstream(path) << "old";
  std::vector<uint8_t> text = long_text();
  {
    picture::OutputFile file(path);
    file.write(text.data(), text.size());
    EXPECT_EQ(file_contents(path), "old");
    EXPECT_EQ(names_in(folder_of(path)).size(), 2u) << "the file and the temporary one beside it";
    file.commit();
  }
  EXPECT_EQ(file_contents(path), as_string(text));
  EXPECT_EQ(names_in(folder_of(path)), std::vector<std::string>{"file.txt"});
}

TEST(OutputFile, WithoutACommitNothingChanges) {
  std::string old_path = scratch_path("old.txt");
  std::string new_path = scratch_path("new.txt");
  std::ofstream(old_path) << "old";
  std::vector<uint8_t> text = long_text();
  {
    picture::OutputFile old_file(old_path);
    picture::OutputFile new_file(new_path);
    old_file.write(text.data(), text.size());
    new_file.write(text.data(), text.size());
  }
  EXPECT_EQ(file_contents(old_path), "old");
  EXPECT_EQ(names_in(folder_of(old_path)), std::vector<std::string>{"old.txt"});
}

TEST(OutputFile, ANewFileGetsTheUsualPermissions) {
  std::string path = scratch_path("file.txt");
  mode_t mask = umask(027);
  picture::write_file(path, {'t', 'e', 'x', 't'});
  umask(mask);
  struct stat status;
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
  EXPECT_EQ(file_contents(path), "text");
}

TEST(OutputFile, ALinkStaysALinkAndItsFileIsReplaced) {
  std::string target = scratch_path("target.txt");
  std::string link = scratch_path("link.txt");
  std::ofstream(target) << "old";
  std::filesystem::create_symlink("target.txt", link);
  picture::write_file(link, {'n', 'e', 'w'});
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(file_contents(target), "new");
  EXPECT_EQ(names_in(folder_of(link)), (std::vector<std::string>{"link.txt", "target.txt"}));
}

TEST(OutputFile, APipeIsWrittenDirectly) {
  std::string pipe = scratch_path("pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0) << std::strerror(errno);
  std::vector<uint8_t> text = long_text();
  std::string read;
  std::thread reader([&] { read = file_contents(pipe); });
  picture::write_file(pipe, text);
  reader.join();
  EXPECT_EQ(read, as_string(text));
  EXPECT_TRUE(std::filesystem::is_fifo(pipe));
  EXPECT_EQ(names_in(folder_of(pipe)), std::vector<std::string>{"pipe"});
}

TEST(OutputFile, FailuresGiveTheReasonAndLeaveNoFile) {
  std::vector<uint8_t> text = long_text();
  expect_failures_give_the_reason_and_leave_no_file([&](const std::string& path) { picture::write_file(path, text); });
}

TEST(OutputFile, AWriteFailingOnTheWayKeepsTheOldFile) {
  std::string path = scratch_path("file.txt");
  std::ofstream(path) << "old";
  std::vector<uint8_t> text = long_text();
  std::string message;
  try {
    FileSizeLimit limit(1000);
    picture::write_file(path, text);
  } catch (const std::runtime_error& error) {
    message = error.what();
  }
  EXPECT_EQ(message, std::strerror(EFBIG));
  EXPECT_EQ(file_contents(path), "old");
  EXPECT_EQ(names_in(folder_of(path)), std::vector<std::string>{"file.txt"});
}

}  // namespace

// A test's first ask for a scratch path empties its folder: this test leaves a
// file there, which its next run, on this build tree, must not find.
TEST(ScratchFolder, HoldsNothingAnEarlierRunLeft) {
  std::string folder = folder_of(scratch_path("file.txt"));
  EXPECT_EQ(names_in(folder), std::vector<std::string>{});
  std::ofstream(folder + "/left by the last run") << "left";
}
