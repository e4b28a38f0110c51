#include "common/safe_replace.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace quarn {

std::string TempSiblingPath(const std::string& target) {
  const auto slash = target.find_last_of('/');
  const auto dot = target.find_last_of('.');
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string stem = hasExt ? target.substr(0, dot) : target;
  const std::string ext = hasExt ? target.substr(dot) : std::string();
  return stem + ".~quarn" + std::to_string(static_cast<long>(getpid())) + ext;
}

bool CommitReplace(const std::string& temp, const std::string& target) {
  const int fd = open(temp.c_str(), O_RDONLY);
  if (fd < 0) return false;
  const bool synced = fsync(fd) == 0;
  close(fd);
  if (!synced || std::rename(temp.c_str(), target.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace quarn
