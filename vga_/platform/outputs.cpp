#include "platform/outputs.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {
namespace {

// What tells the paths of one file from those of two: the file itself when it
// is there, else the place where it would be made.
struct FileIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::filesystem::path place;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// As many links as the system follows in one path before it gives up (ELOOP).
constexpr int most_links_followed = 40;

// Where a file not there yet would be made: every link on the way followed,
// a dangling one's target too, each relative target from its link's folder.
// None for a loop of links, whose write will say so.
std::optional<std::filesystem::path> place_of(const std::string& path) {
  std::error_code error;
  std::filesystem::path place = std::filesystem::absolute(path, error);
  for (int links = 0; !error; ++links) {
    place = std::filesystem::weakly_canonical(place.parent_path(), error) / place.filename();
    struct stat status {};
    if (error || lstat(place.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) break;
    if (links == most_links_followed) return std::nullopt;
    place = place.parent_path() / std::filesystem::read_symlink(place, error);
  }
  if (error) return std::nullopt;
  return place;
}

// None for a device (/dev/null, a terminal), which takes any number of
// writers, and for a path that cannot be looked into, whose write will say why.
std::optional<FileIdentity> identity_of(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) == 0) {
    if (S_ISCHR(status.st_mode)) return std::nullopt;
    return FileIdentity{true, status.st_dev, status.st_ino, {}};
  }
  std::optional<std::filesystem::path> place = place_of(path);
  if (!place) return std::nullopt;
  return FileIdentity{false, 0, 0, *place};
}

struct Output {
  const char* setting;
  const char* kind;
  std::string path;
  std::optional<FileIdentity> identity;
};

}  // namespace

void check_outputs_apart(const Settings& settings) {
  std::vector<Output> outputs;
  if (!settings.trace_path.empty()) outputs.push_back({"VGA_TRACE", "the trace", settings.trace_path, {}});
  if (!settings.latency_log_path.empty()) {
    outputs.push_back({"VGA_LATENCY_LOG", "the latency log", settings.latency_log_path, {}});
  }
  if (!settings.record_path.empty()) outputs.push_back({"VGA_RECORD", "the recording", settings.record_path, {}});
  if (settings.key_script) {
    for (const ScriptToken& token : *settings.key_script) {
      if (token.kind == ScriptToken::Kind::shot) outputs.push_back({"VGA_KEYS", "the shot", token.path, {}});
      if (token.kind == ScriptToken::Kind::dump) outputs.push_back({"VGA_KEYS", "the dump", token.path, {}});
      if (token.kind == ScriptToken::Kind::text) outputs.push_back({"VGA_KEYS", "the text", token.path, {}});
      if (token.kind == ScriptToken::Kind::record) outputs.push_back({"VGA_KEYS", "the recording", token.path, {}});
    }
  }
  for (size_t later = 0; later < outputs.size(); ++later) {
    Output& output = outputs[later];
    output.identity = identity_of(output.path);
    if (!output.identity) continue;
    for (size_t earlier = 0; earlier < later; ++earlier) {
      const Output& other = outputs[earlier];
      if (other.identity != output.identity || std::string_view(other.kind) == output.kind) continue;
      throw SettingError(std::string(output.setting) + ": " + output.kind + " " + platform::quoted(output.path) + " and " +
                         other.kind + " " + platform::quoted(other.path) + " are one file; give each output a file of its own");
    }
  }
}

}  // namespace platform
