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
#include <string_view>
#include <vector>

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

// Counts what is written to a temporary and, every few megabytes, starts
// the disk writing it: the flush before the commit then finds little left.
class EarlyWriteBack {
 public:
  void Wrote(int fd, std::size_t bytes);

 private:
  std::size_t pending_ = 0;
};

// Removes `temp` and, when nothing else is left in it, its private folder.
// errno stays as it was, so a caller can still say why its write failed.
void DiscardTemp(const std::string& temp);

// A temporary written beside its target, and the target.
struct TempTarget {
  std::string temp;
  std::string target;
};

// Writes `bytes` to a new temporary beside `target`. Its path, or empty when
// it cannot be made or written; errno then says why.
std::string WriteTempSibling(const std::string& target, std::string_view bytes);

// Puts several temporaries in place as one: every target takes its new
// content, or, when one cannot, each keeps what it had (those already
// replaced get their earlier file back, new ones go). The temporaries are
// gone afterwards either way. Returns false on failure; errno says why and
// `failed`, when given, which of the files.
bool CommitReplaceAll(const std::vector<TempTarget>& files, std::size_t* failed = nullptr);

// Whether a file can be written in place of `target`: its folder takes a
// temporary and `target` is no folder. False with errno saying why.
bool CanReplace(const std::string& target);

}  // namespace quarn
