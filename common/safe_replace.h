#pragma once
// Writing a file in place risks losing it when the write fails half way.
// Writers put their output beside the target under a temporary name and call
// CommitReplace only after every write succeeded.
//
// The temporary file lives in a private folder made for it beside the target
// (mkdtemp, mode 0700): nobody else can plant a link or a file at its name,
// so writers, and libraries that open files by name, may create it there.
#include <cstdio>
#include <string>

namespace quarn {

// Makes the private folder beside `target` and returns a path inside it that
// keeps the target's name: "dir/name.ext" -> "dir/name.~quarnXXXXXX/name.ext".
// Empty when the folder cannot be made; errno then says why.
// Every path returned ends in CommitReplace or DiscardTemp.
std::string TempSiblingPath(const std::string& target);

// Creates `temp` for writing, never through an existing file or link.
std::FILE* CreateTempFile(const std::string& temp);

// Gives `temp` the mode, owner and group of an existing `target` (the owner
// and group where the process may), flushes it to disk and renames it over
// `target`. On failure `target` is untouched and errno says why; either way
// `temp` and its folder are gone afterwards. Returns false on failure.
bool CommitReplace(const std::string& temp, const std::string& target);

// Removes `temp` and, when nothing else is left in it, its private folder.
// errno stays as it was, so a caller can still say why its write failed.
void DiscardTemp(const std::string& temp);

}  // namespace quarn
