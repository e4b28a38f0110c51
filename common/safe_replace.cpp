#include "common/safe_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

namespace quarn {
namespace {

constexpr const char* kFolderMark = ".~quarn";
// The earlier version of a target while a group of files is put in place.
constexpr const char* kEarlierMark = ".earlier";

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The folder part of a path TempSiblingPath made; empty for any other path,
// so a caller's own file never takes its folder with it.
std::string PrivateFolderOf(const std::string& temp) {
  const std::string folder = FolderOf(temp);
  const auto slash = folder.find_last_of('/');
  const std::string name = slash == std::string::npos ? folder : folder.substr(slash + 1);
  const auto mark = name.rfind(kFolderMark);
  if (mark == std::string::npos ||
      name.size() - mark != std::char_traits<char>::length(kFolderMark) + 6) {
    return {};
  }
  return folder;
}

// The new file takes the old one's place, so it takes its permissions too;
// owner first, since chown clears the set-id bits.
void CopyOwnerAndMode(const std::string& temp, const std::string& target) {
  struct stat old {};
  if (::stat(target.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return;
  struct stat now {};
  if (::lstat(temp.c_str(), &now) != 0) return;
  if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
    if (::lchown(temp.c_str(), old.st_uid, old.st_gid) != 0) {
      (void)::lchown(temp.c_str(), static_cast<uid_t>(-1), old.st_gid);
    }
  }
  (void)::chmod(temp.c_str(), old.st_mode & 07777);
}

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

}  // namespace

std::string TempSiblingPath(const std::string& target) {
  const auto slash = target.find_last_of('/');
  const std::string folder =
      slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  if (name.empty()) {
    errno = EISDIR;
    return {};
  }
  const auto dot = name.find_last_of('.');
  const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  std::string pattern = folder + stem + kFolderMark + "XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) return {};
  return std::string(buffer.data()) + "/" + name;
}

std::FILE* CreateTempFile(const std::string& temp) {
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, "wb");
  if (!f) ::close(fd);
  return f;
}

bool CommitReplace(const std::string& temp, const std::string& target) {
  const int fd = ::open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    DiscardTemp(temp);
    return false;
  }
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  const bool synced = regular && ::fsync(fd) == 0;
  ::close(fd);
  if (synced) CopyOwnerAndMode(temp, target);
  if (!synced || std::rename(temp.c_str(), target.c_str()) != 0) {
    DiscardTemp(temp);
    return false;
  }
  DiscardTemp(temp);  // only the folder is left
  SyncFolder(FolderOf(target));
  return true;
}

void EarlyWriteBack::Wrote(int fd, std::size_t bytes) {
  constexpr std::size_t kEvery = std::size_t{2} << 20;
  pending_ += bytes;
  if (pending_ < kEvery) return;
  pending_ = 0;
  // Only a start: nothing waits here, and a file that is no regular one
  // (a pipe) just says so.
  (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

void DiscardTemp(const std::string& temp) {
  if (temp.empty()) return;
  const int cause = errno;  // why a write or commit failed, for the caller to tell
  (void)::unlink(temp.c_str());
  const std::string folder = PrivateFolderOf(temp);
  if (!folder.empty()) (void)::rmdir(folder.c_str());
  errno = cause;
}

std::string WriteTempSibling(const std::string& target, std::string_view bytes) {
  const std::string temp = TempSiblingPath(target);
  if (temp.empty()) return {};
  std::FILE* f = CreateTempFile(temp);
  if (!f) {
    DiscardTemp(temp);
    return {};
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (!ok) {
    DiscardTemp(temp);
    return {};
  }
  return temp;
}

bool CommitReplaceAll(const std::vector<TempTarget>& files, std::size_t* failed) {
  const auto discardAll = [&files] {
    for (const TempTarget& f : files) DiscardTemp(f.temp);
  };
  // Every temporary is complete on disk before the first target changes.
  for (const TempTarget& f : files) {
    const int fd = ::open(f.temp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    const bool synced = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::fsync(fd) == 0;
    const int cause = errno;
    if (fd >= 0) ::close(fd);
    if (!synced) {
      if (failed) *failed = static_cast<std::size_t>(&f - files.data());
      discardAll();
      errno = cause;
      return false;
    }
  }
  // The earlier version of each target waits in the temporary's folder until
  // all are in place, so a failure half way can put every target back.
  std::vector<std::string> earlier(files.size());
  std::size_t done = 0;
  bool ok = true;
  for (; done < files.size(); ++done) {
    const TempTarget& f = files[done];
    CopyOwnerAndMode(f.temp, f.target);
    struct stat old {};
    if (::lstat(f.target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
      const std::string keep = f.temp + kEarlierMark;
      // A hard link keeps the target in place; where the file system has
      // none, the target moves aside for the moment of the rename.
      if (::link(f.target.c_str(), keep.c_str()) != 0 &&
          std::rename(f.target.c_str(), keep.c_str()) != 0) {
        ok = false;
        break;
      }
      earlier[done] = keep;
    }
    if (std::rename(f.temp.c_str(), f.target.c_str()) != 0) {
      ok = false;
      break;
    }
  }
  const int cause = errno;
  if (!ok && failed) *failed = done;
  if (!ok) {
    // The one that failed may have moved aside; it goes back with the rest.
    const std::size_t last = std::min(done + 1, files.size());
    for (std::size_t i = 0; i < last; ++i) {
      if (!earlier[i].empty()) {
        (void)std::rename(earlier[i].c_str(), files[i].target.c_str());
      } else if (i < done) {
        (void)::unlink(files[i].target.c_str());
      }
    }
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!earlier[i].empty()) (void)::unlink(earlier[i].c_str());
    DiscardTemp(files[i].temp);
  }
  if (ok) {
    for (const TempTarget& f : files) SyncFolder(FolderOf(f.target));
  }
  errno = cause;
  return ok;
}

bool CanReplace(const std::string& target) {
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return false;
  }
  const std::string temp = TempSiblingPath(target);
  if (temp.empty()) return false;
  std::FILE* f = CreateTempFile(temp);
  const bool made = f != nullptr;
  const int cause = errno;
  if (f) std::fclose(f);
  DiscardTemp(temp);
  errno = cause;
  return made;
}

}  // namespace quarn
