#pragma once
// Writing a file in place risks losing it when the write fails half way.
// Writers put their output beside the target under a temporary name and call
// CommitReplace only after every write succeeded.
#include <string>

namespace quarn {

// A path in the same folder as `target` (so rename stays on one file system),
// unique to this process, keeping the target's extension:
// "dir/name.ext" -> "dir/name.~quarn<pid>.ext".
std::string TempSiblingPath(const std::string& target);

// Flushes `temp` to disk and renames it over `target`. On failure `target` is
// untouched and `temp` is removed; returns false.
bool CommitReplace(const std::string& temp, const std::string& target);

}  // namespace quarn
