// File names as DOS took them, for programs written for the DOS compilers:
// tools/dos-cc turns their calls of the C library's file functions into calls
// of these (file_names.symbols), which find the host's file and call the C
// library. Each definition is weak, so that a program's own function of the
// same name is used instead.

#include "dos_compilers/file_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <unordered_map>
#include <vector>

#include "dos_compilers/include/vga_dos/files.h"

namespace dos {
namespace {

// The cast matters: isalpha takes an unsigned char's value, and a name can hold bytes from 80h up,
// which are negative as a signed char.
bool has_drive(std::string_view name) {
  return name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
}

// Empty parts are dropped, so "a//b/" gives "a" and "b", and a leading slash leaves no trace;
// host_path keeps that fact itself.
std::vector<std::string> parts_of(std::string_view path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = std::min(path.find('/', start), path.size());
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The folder's entry with the part's name, exactly or else in another case.
std::string entry_named(const std::string& folder, const std::string& part) {
  struct stat status {};
  // An exact match wins without reading the folder. lstat does not follow links, so a link whose
  // target is missing still counts as an entry.
  if (part == "." || part == ".." || lstat((folder + "/" + part).c_str(), &status) == 0) return part;
  DIR* listing = opendir(folder.c_str());
  if (!listing) return part;
  std::string found;
  while (const dirent* entry = readdir(listing)) {
    std::string_view name = entry->d_name;
    // Several entries can differ in case alone, and readdir gives them in no fixed order. Taking
    // the lowest in byte order makes the choice repeatable: of "Data.dat" and "DATA.DAT" it is
    // "DATA.DAT". The name is copied because the next readdir may overwrite it.
    if (same_ignoring_case(name, part) && (found.empty() || name < found)) found = name;
  }
  closedir(listing);
  // Without a match the part stays as the program wrote it, which is the name a new file is then
  // created under.
  return found.empty() ? part : found;
}

std::string joined(const std::string& folder, const std::string& part) {
  if (folder.empty()) return part;
  return folder.ends_with('/') ? folder + part : folder + "/" + part;
}

// The parts under the root, ".." going no higher than it.
std::vector<std::string> resolved(std::vector<std::string> parts, std::vector<std::string> under) {
  for (std::string& part : parts) {
    if (part == ".") continue;
    // At the root ".." is dropped, as DOS has nothing above a drive's root; this keeps a DOS
    // name's ".." inside the folder that stands for the drive.
    if (part == "..") {
      if (!under.empty()) under.pop_back();
      continue;
    }
    under.push_back(std::move(part));
  }
  return under;
}

std::string current_folder() {
  std::vector<char> path(4096);
  // ERANGE means the buffer is too small, so it is doubled and tried again. Any other failure,
  // such as a deleted folder, falls back to ".".
  while (!getcwd(path.data(), path.size())) {
    if (errno != ERANGE) return ".";
    path.resize(path.size() * 2);
  }
  return path.data();
}

// Fixed at the first call. dos_chdir resolves its name through host_path before it changes folder,
// so the value is taken before the program's first move through it.
const std::string& start_folder() {
  static const std::string folder = current_folder();
  return folder;
}

}  // namespace

// A name with a drive or a backslash is DOS's: the start folder is its root, whatever the drive
// letter. With start "/g" and current folder "/g/DATA", "C:..\GFX\A.PCX" has DATA under it, the
// ".." takes DATA off, and the result is "/g/GFX/A.PCX". Each part is then matched to an entry on
// the host, ignoring case where needed.
std::string host_path(std::string_view name, const std::string& start_folder, const std::string& current_folder) {
  std::string path(name);
  std::replace(path.begin(), path.end(), '\\', '/');
  bool dos_name = has_drive(name) || name.find('\\') != std::string_view::npos;
  std::string found;
  std::vector<std::string> parts;
  if (!dos_name) {
    // The host's own form, as a name given on the command line may be: only its case is DOS's.
    found = path.starts_with('/') ? "/" : "";
    parts = parts_of(path);
  } else {
    std::string_view rest = path;
    if (has_drive(name)) rest.remove_prefix(2);
    std::vector<std::string> under;
    std::string root = start_folder;
    // A DOS name without a leading slash counts from the current folder, with or without a drive
    // letter.
    if (!rest.starts_with('/')) {
      // Joining an empty part adds a trailing slash, so "/game2" is not taken as lying inside
      // "/game".
      bool inside = current_folder == start_folder || current_folder.starts_with(joined(start_folder, ""));
      // A program that went outside its drive resolves from where it is.
      if (inside) {
        under = parts_of(std::string_view(current_folder).substr(start_folder.size()));
      } else {
        root = current_folder;
      }
    }
    found = root;
    parts = resolved(parts_of(rest), under);
  }
  // Parts are looked up from left to right, since each folder's real spelling is needed to search
  // the next one. For a relative host name the lookup uses the current folder, but the result
  // stays relative.
  for (const std::string& part : parts) {
    std::string folder = found.starts_with('/') ? found : joined(current_folder, found);
    found = joined(found, entry_named(folder, part));
  }
  return found;
}

std::string host_path(std::string_view name) { return host_path(name, start_folder(), current_folder()); }

}  // namespace dos

namespace {

// DOS's error code for the C library's errno.
unsigned dos_error(int error) {
  switch (error) {
    case ENOENT:
      return 2;
    case ENOTDIR:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EBADF:
      return 6;
    case EEXIST:
      return 80;
    default:
      return 5;
  }
}

// Reads errno, so it has to run straight after the failing call, before another library call can
// change it.
unsigned dos_result(int result) { return result < 0 ? dos_error(errno) : 0; }

// A directory entry as DOS keeps its name: 8 and 3 characters, upper case,
// blank-padded; none for a name DOS could not hold.
std::optional<std::string> eleven_characters(std::string_view name) {
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  // Names that start with a dot have an empty base and are left out, "." and ".." among them.
  // "README.MD" fits and becomes "README  MD ".
  if (base.empty() || base.size() > 8 || extension.size() > 3) return std::nullopt;
  std::string form;
  for (std::string_view field : {base, extension}) {
    for (char c : field) {
      auto byte = static_cast<unsigned char>(c);
      // A second dot lands in the extension and is refused here. The range test comes first,
      // because strchr would also find a zero byte, at the end of its list.
      if (byte <= ' ' || byte >= 0x7F || std::strchr("\"*+,./:;<=>?[\\]|", c)) return std::nullopt;
      form += static_cast<char>(std::toupper(byte));
    }
    // The two fields are told apart by where their text starts: the base fills 8 characters, the
    // extension 3.
    form.append((field.data() == base.data() ? 8 : 3) - field.size(), ' ');
  }
  return form;
}

// A search's last part as DOS matched it: the same 11 characters, a * filling
// the rest of its field with ?, which stands for any character, a blank too.
std::string pattern_characters(std::string_view pattern) {
  size_t dot = pattern.find('.');
  std::string_view base = pattern.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? std::string_view() : pattern.substr(dot + 1);
  std::string form;
  for (auto [field, width] : {std::pair{base, size_t{8}}, std::pair{extension, size_t{3}}}) {
    std::string characters;
    for (char c : field) {
      if (characters.size() == width) break;
      if (c == '*') {
        characters.append(width - characters.size(), '?');
        break;
      }
      characters += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    characters.append(width - characters.size(), ' ');
    form += characters;
  }
  return form;
}

// Both texts are 11 characters long, as the two functions above build them, so one index serves
// both. Since ? also matches a blank, "A?.TXT" finds "A.TXT".
bool matches(const std::string& pattern, const std::string& name) {
  for (size_t index = 0; index < pattern.size(); ++index) {
    if (pattern[index] != '?' && pattern[index] != name[index]) return false;
  }
  return true;
}

// One result of a search, already in DOS's form, so that giving it later needs no further look at
// the disk.
struct FoundEntry {
  std::string name;
  uint8_t attributes;
  uint16_t time;
  uint16_t date;
  long size;
};

// Each search's entries still to give, by the block that holds it: as DOS kept
// a search in the program's block, a new search in a block ends the one before.
std::unordered_map<const void*, std::vector<FoundEntry>> searches;

FoundEntry found_entry(const std::string& form, const std::string& path, const struct stat& status) {
  // Takes the padding off again. The base has at least one character, so the search back from
  // position 7 finds one.
  std::string name = form.substr(0, form.find_last_not_of(' ', 7) + 1);
  std::string extension = form.substr(8, form.find_last_not_of(' ') + 1 - 8);
  // With a blank extension the last character lies in the base, and the length worked out above
  // can wrap below zero and take in the blanks; they are cleared here.
  if (form.find_last_not_of(' ') < 8) extension.clear();
  if (!extension.empty()) name += "." + extension;
  bool folder = S_ISDIR(status.st_mode);
  uint8_t attributes = folder ? FA_DIREC : FA_ARCH;
  // The read-only attribute stands for whether this process may write to the file, not for one
  // permission bit.
  if (access(path.c_str(), W_OK) != 0) attributes |= FA_RDONLY;
  std::tm local{};
  localtime_r(&status.st_mtime, &local);
  // DOS counts years from 1980 in 7 bits, while tm_year counts from 1900: 1994 gives 94 - 80 = 14.
  // Years outside 1980 to 2107 are held at the nearest end.
  int years = std::clamp(local.tm_year - 80, 0, 127);
  // Hours take 5 bits, minutes 6 and seconds 5, which is why seconds are stored halved: 13:45:30
  // gives 6DAFh.
  auto time = static_cast<uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
  auto date = static_cast<uint16_t>(years << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
  return {name, attributes, time, date, folder ? 0L : static_cast<long>(status.st_size)};
}

// Starts a search in the block: 0, or DOS's error code as a negative number.
int start_search(const void* block, const char* name, unsigned attributes) {
  // The old search in this block goes first, so a failure further down leaves none behind;
  // findfirst depends on that.
  searches.erase(block);
  std::string_view text = name;
  size_t last = text.find_last_of("\\/");
  // In "C:*.*" the colon ends the folder part, as no slash does.
  if (last == std::string_view::npos && text.size() >= 2 && text[1] == ':') last = 1;
  // The separator stays with the folder: "\*.*" searches "\", the root, where an empty name would
  // lose that. A bare pattern searches the current folder.
  std::string folder_name(last == std::string_view::npos ? std::string_view(".") : text.substr(0, last + 1));
  std::string folder = dos::host_path(folder_name);
  std::string pattern = pattern_characters(text.substr(last == std::string_view::npos ? 0 : last + 1));
  DIR* listing = opendir(folder.c_str());
  if (!listing) return -3;
  std::vector<FoundEntry> found;
  while (const dirent* entry = readdir(listing)) {
    std::optional<std::string> form = eleven_characters(entry->d_name);
    if (!form || !matches(pattern, *form)) continue;
    std::string path = folder + "/" + entry->d_name;
    struct stat status {};
    // stat follows links, so a link whose target is gone is passed over, as is an entry deleted
    // since it was listed.
    if (stat(path.c_str(), &status) != 0) continue;
    // Folders are given when the caller asks for them, and then along with the files, not in their
    // place.
    if (S_ISDIR(status.st_mode) && !(attributes & FA_DIREC)) continue;
    found.push_back(found_entry(*form, path, status));
  }
  closedir(listing);
  // An empty result is not stored, so each list in searches has at least one entry.
  if (found.empty()) return -18;
  // By their DOS names, given from the back.
  std::sort(found.begin(), found.end(), [](const FoundEntry& a, const FoundEntry& b) { return a.name > b.name; });
  searches[block] = std::move(found);
  return 0;
}

// The block's search's next entry, or none once it has given them all.
std::optional<FoundEntry> next_entry(const void* block) {
  auto search = searches.find(block);
  if (search == searches.end()) return std::nullopt;
  // back() relies on the stored list not being empty: the list is erased as soon as its last entry
  // is taken, and the next call then finds no search.
  FoundEntry entry = std::move(search->second.back());
  search->second.pop_back();
  if (search->second.empty()) searches.erase(search);
  return entry;
}

void fill(ffblk& found, const FoundEntry& entry) {
  found.ff_attrib = static_cast<char>(entry.attributes);
  found.ff_ftime = entry.time;
  found.ff_fdate = entry.date;
  found.ff_fsize = entry.size;
  // The name is at most 12 characters, 8 and 3 and the dot; snprintf ends it with a zero within
  // the field.
  std::snprintf(found.ff_name, sizeof found.ff_name, "%s", entry.name.c_str());
}

void fill(find_t& found, const FoundEntry& entry) {
  found.attrib = static_cast<char>(entry.attributes);
  found.wr_time = entry.time;
  found.wr_date = entry.date;
  found.size = entry.size;
  std::snprintf(found.name, sizeof found.name, "%s", entry.name.c_str());
}

}  // namespace

#define WEAK __attribute__((weak))

extern "C" {

WEAK FILE* dos_fopen(const char* name, const char* mode) { return std::fopen(dos::host_path(name).c_str(), mode); }

WEAK FILE* dos_freopen(const char* name, const char* mode, FILE* stream) {
  // Without a name the stream keeps its file and takes the new mode.
  return std::freopen(name ? dos::host_path(name).c_str() : nullptr, mode, stream);
}

WEAK int dos_open(const char* name, int flags, ...) {
  mode_t mode = 0;
  // The mode is read just when the flags say that the caller passed one, since reading a missing
  // argument is undefined. O_TMPFILE shares bits with O_DIRECTORY, so all its bits are compared; a
  // plain folder open would otherwise pass the test.
  if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list arguments;
    va_start(arguments, flags);
    mode = va_arg(arguments, mode_t);
    va_end(arguments);
  }
  return open(dos::host_path(name).c_str(), flags, mode);
}

WEAK int dos_creat(const char* name, mode_t mode) { return creat(dos::host_path(name).c_str(), mode); }
WEAK int dos_access(const char* name, int how) { return access(dos::host_path(name).c_str(), how); }
WEAK int dos_remove(const char* name) { return std::remove(dos::host_path(name).c_str()); }
WEAK int dos_unlink(const char* name) { return unlink(dos::host_path(name).c_str()); }
WEAK int dos_rename(const char* from, const char* to) {
  // Each name is resolved on its own. The two temporary strings live until rename returns, so the
  // pointers stay valid.
  return std::rename(dos::host_path(from).c_str(), dos::host_path(to).c_str());
}
WEAK int dos_stat(const char* name, struct stat* status) { return stat(dos::host_path(name).c_str(), status); }
WEAK int dos_mkdir(const char* name, mode_t mode) { return mkdir(dos::host_path(name).c_str(), mode); }
WEAK int dos_rmdir(const char* name) { return rmdir(dos::host_path(name).c_str()); }
WEAK int dos_chdir(const char* name) { return chdir(dos::host_path(name).c_str()); }

WEAK int findfirst(const char* name, struct ffblk* found, int attrib) {
  // The result can be dropped: after a failed start the block has no search, so findnext returns
  // -1 with ENOENT.
  start_search(found, name, static_cast<unsigned>(attrib));
  return findnext(found);
}

WEAK int findnext(struct ffblk* found) {
  std::optional<FoundEntry> entry = next_entry(found);
  if (!entry) {
    errno = ENOENT;
    return -1;
  }
  fill(*found, *entry);
  return 0;
}

WEAK unsigned _dos_findfirst(const char* name, unsigned attrib, struct find_t* found) {
  int error = start_search(found, name, attrib);
  if (error < 0) {
    errno = ENOENT;
    // start_search gives -3 for a folder that cannot be opened and -18 for no match, so the caller
    // gets 3 or 18.
    return static_cast<unsigned>(-error);
  }
  return _dos_findnext(found);
}

WEAK unsigned _dos_findnext(struct find_t* found) {
  std::optional<FoundEntry> entry = next_entry(found);
  if (!entry) {
    errno = ENOENT;
    return 18;
  }
  fill(*found, *entry);
  return 0;
}

WEAK unsigned _dos_findclose(struct find_t* found) {
  // Lets go of the entries not yet given. For a block without a search this does nothing.
  searches.erase(found);
  return 0;
}

WEAK unsigned _dos_open(const char* name, unsigned mode, int* handle) {
  // The low two bits are the access mode, with the same values as the host's O_RDONLY, O_WRONLY
  // and O_RDWR. DOS's sharing bits above them are cut, as they would mean other flags here: 42h
  // opens as 2, read and write.
  int opened = open(dos::host_path(name).c_str(), static_cast<int>(mode & 3));
  if (opened >= 0) *handle = opened;
  return dos_result(opened);
}

WEAK unsigned _dos_creat(const char* name, unsigned attrib, int* handle) {
  // Empties a file that already exists. The permissions count just for a new file, and the handle
  // can be written even when the file is made read-only.
  int made = open(dos::host_path(name).c_str(), O_CREAT | O_TRUNC | O_RDWR, (attrib & _A_RDONLY) ? 0444 : 0666);
  if (made >= 0) *handle = made;
  return dos_result(made);
}

WEAK unsigned _dos_creatnew(const char* name, unsigned attrib, int* handle) {
  // O_EXCL makes the call fail if the file exists, and dos_result turns that EEXIST into 80.
  int made = open(dos::host_path(name).c_str(), O_CREAT | O_EXCL | O_RDWR, (attrib & _A_RDONLY) ? 0444 : 0666);
  if (made >= 0) *handle = made;
  return dos_result(made);
}

WEAK unsigned _dos_close(int handle) { return dos_result(close(handle)); }

WEAK unsigned _dos_read(int handle, void* buffer, unsigned count, unsigned* done) {
  // A short count, or 0 at the end of the file, is a success; the caller tells it by the number in
  // done.
  ssize_t read_count = read(handle, buffer, count);
  *done = read_count < 0 ? 0 : static_cast<unsigned>(read_count);
  // The byte count is reduced to failure or success first, since narrowing a large one to int
  // could turn it negative.
  return dos_result(read_count < 0 ? -1 : 0);
}

WEAK unsigned _dos_write(int handle, const void* buffer, unsigned count, unsigned* done) {
  ssize_t written = write(handle, buffer, count);
  *done = written < 0 ? 0 : static_cast<unsigned>(written);
  return dos_result(written < 0 ? -1 : 0);
}

}  // extern "C"
