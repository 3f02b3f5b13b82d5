// The host's path for a file name as a DOS program gives it, in a tree of the test's own.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dos_compilers/file_names.h"
#include "support/program_run.h"

namespace {

TEST(FileNames, DosNamesFindTheHostsEntriesAndStayInTheStartFolder) {
  std::filesystem::path top = std::filesystem::path(scratch_path("names")).parent_path() / "tree";
  std::filesystem::remove_all(top);
  std::string start = (top / "game").string();
  for (const char* file : {"game/Pics/Title.Pcx", "game/pics/TITLE.PCX", "game/pics/title.pcx", "game/Sound/beep.voc"}) {
    std::filesystem::create_directories((top / file).parent_path());
    std::ofstream(top / file) << file;
  }
  struct Case {
    std::string name;
    // Under the start folder, or from the top for a path outside it.
    std::string current;
    std::string host;
  };
  const Case cases[] = {
      // The exact entry first, else the first by name of those that differ in case.
      {"pics\\title.pcx", "game", "game/pics/title.pcx"},
      {"PICS\\TITLE.PCX", "game", "game/Pics/Title.Pcx"},
      {"Pics\\title.PCX", "game", "game/Pics/Title.Pcx"},
      {"sound/BEEP.VOC", "game", "Sound/beep.voc"},
      // A part that no entry has stays as written, and so do the parts after it.
      {"C:\\SOUND\\New.Voc", "game", "game/Sound/New.Voc"},
      {"C:\\NONE\\Sub\\X.DAT", "game", "game/NONE/Sub/X.DAT"},
      // The drive's root is the start folder, wherever the program is on it.
      {"\\sound\\beep.voc", "game/pics", "game/Sound/beep.voc"},
      {"C:..\\..\\..\\SOUND", "game/pics", "game/Sound"},
      {"C:\\", "game/pics", "game"},
      {"C:", "game/pics", "game/pics"},
      {"..\\Sound\\.\\BEEP.VOC", "game/pics", "game/Sound/beep.voc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string current = (top / c.current).string();
    std::string host = dos::host_path(c.name, start, current);
    std::string wanted = c.host.starts_with("game/") || c.host == "game" ? (top / c.host).string() : c.host;
    EXPECT_EQ(host, wanted);
  }
  // A name in the host's form (a path given on the command line) keeps its place.
  EXPECT_EQ(dos::host_path((top / "GAME/SOUND/BEEP.VOC").string(), start, start), (top / "game/Sound/beep.voc").string());
  EXPECT_EQ(dos::host_path("../game/x", start, start), "../game/x");
}

}  // namespace
