#pragma once
// Temporary folders, files of the source tree, and whole-file reads and
// writes for tests.
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quarn::testing {

// A fresh, empty folder of its own under the system temporary folder,
// removed with everything in it when the object goes. Creating it throws
// when the system refuses, so a test fails instead of writing elsewhere.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  // The path of `name` inside the folder; nothing is created.
  std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }
  std::filesystem::path operator/(const std::filesystem::path& name) const {
    return std::filesystem::path(path_) / name;
  }
  // The names of what the folder holds, sorted.
  std::vector<std::string> Files() const;

 private:
  std::string path_;
};

// A file of the source tree, given relative to its root ("formats/tests/data/pts.dbf").
std::string SourceFile(std::string_view relative);

// The file's bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);
// Replaces the file with `bytes`; false when that fails.
bool WriteFile(const std::string& path, std::string_view bytes);

// Files may not grow past `bytes` while it lives: a longer write fails with
// "File too large", as a write to a full disk fails.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*oldHandler_)(int) = nullptr;
};

}  // namespace quarn::testing
