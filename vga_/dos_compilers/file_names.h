#pragma once

#include <string>
#include <string_view>

namespace dos {

// The host's path for a file name as a DOS program gives it. Backslashes and
// slashes both part the names, and a drive letter stands for start_folder,
// the folder the program was started in, whose root it is; current_folder is
// the folder the program is in now (both absolute). A name with a drive or a
// backslash is DOS's: its ".." stops at that root, as DOS's stopped at a
// drive's, and one without a drive that starts with a backslash starts there.
// Each part is the entry of its folder with that name in any case, the exact
// one first, else the first by name; a part that no entry has is kept as
// written, so a new file gets the name as the program wrote it.
std::string host_path(std::string_view name, const std::string& start_folder, const std::string& current_folder);

// The same for this process: the folder it was in at its first file call, and
// the one it is in now.
std::string host_path(std::string_view name);

}  // namespace dos
