#pragma once
// Fuzz targets whose readers open files: the input goes to a file of this
// process's own, on tmpfs where there is one, as a run writes and opens
// files many times. Header only: fuzz builds link no test support library.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace quarn::fuzz {

// "DIR/quarn_NAME_PID": add an extension or a suffix of your own.
inline std::string InputStem(const std::string& name) {
  struct stat st {};
  const bool shm = ::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode);
  return std::string(shm ? "/dev/shm" : "/tmp") + "/quarn_" + name + "_" +
         std::to_string(::getpid());
}

// Writes `size` bytes to `path`; false when it cannot.
inline bool WriteInput(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

}  // namespace quarn::fuzz
