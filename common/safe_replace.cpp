#include "common/safe_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace quarn {
namespace {

constexpr const char* kFolderMark = ".~quarn";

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
  if (mark == std::string::npos || name.size() - mark != std::char_traits<char>::length(kFolderMark) + 6) {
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
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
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

void DiscardTemp(const std::string& temp) {
  if (temp.empty()) return;
  const int cause = errno;  // why a write or commit failed, for the caller to tell
  (void)::unlink(temp.c_str());
  const std::string folder = PrivateFolderOf(temp);
  if (!folder.empty()) (void)::rmdir(folder.c_str());
  errno = cause;
}

}  // namespace quarn
