#pragma once
// Test helpers for hostile input: dBase tables written byte by byte with
// whatever header a test claims, and the peak memory of a piece of work.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace quarn::testing {

// A dBase III table: one numeric field per width (named F1, F2, ...), the
// record length and count as claimed, and `bodyBytes` bytes of records
// ('0' characters after a blank deletion mark each `recordLength`).
inline void WriteRawDbf(const std::string& path, const std::vector<int>& widths, int recordLength,
                        std::uint32_t records, std::uint64_t bodyBytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const int header = 32 + 32 * static_cast<int>(widths.size()) + 1;
  unsigned char h[32] = {0x03, 124, 1, 1};
  for (int i = 0; i < 4; ++i) h[4 + i] = static_cast<unsigned char>(records >> (8 * i));
  h[8] = static_cast<unsigned char>(header & 0xFF);
  h[9] = static_cast<unsigned char>(header >> 8);
  h[10] = static_cast<unsigned char>(recordLength & 0xFF);
  h[11] = static_cast<unsigned char>(recordLength >> 8);
  out.write(reinterpret_cast<const char*>(h), sizeof h);
  for (size_t f = 0; f < widths.size(); ++f) {
    unsigned char d[32] = {};
    std::snprintf(reinterpret_cast<char*>(d), 11, "F%zu", f + 1);
    d[11] = 'N';
    d[16] = static_cast<unsigned char>(widths[f]);
    out.write(reinterpret_cast<const char*>(d), sizeof d);
  }
  out.put('\x0D');
  std::string record(recordLength > 0 ? static_cast<size_t>(recordLength) : 1, '0');
  record[0] = ' ';
  std::string block;
  while (block.size() < (1u << 20)) block += record;
  for (std::uint64_t left = bodyBytes; left > 0;) {
    const std::uint64_t n = left < block.size() ? left : block.size();
    out.write(block.data(), static_cast<std::streamsize>(n));
    left -= n;
  }
}

// Whether peak memory can be measured here: sanitizers reserve and touch
// memory of their own.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kPeakMemoryMeasured = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kPeakMemoryMeasured = false;
#else
inline constexpr bool kPeakMemoryMeasured = true;
#endif
#else
inline constexpr bool kPeakMemoryMeasured = true;
#endif

// Runs `work` in a child process with its address space limited to what it
// has plus `limitBytes`, and returns how far its resident memory grew at the
// peak, in bytes; -1 when the work failed, crashed, ran out of memory or took
// more than a minute. Where memory is not measured, 0 when the work succeeded.
inline long long PeakGrowthBytes(const std::function<bool()>& work,
                                 long long limitBytes = 1LL << 30) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    ::close(fds[0]);
    long long vm = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(f, "%lld %lld", &vm, &resident) != 2) vm = resident = 0;
      std::fclose(f);
    }
    const long long page = ::sysconf(_SC_PAGESIZE);
    if (kPeakMemoryMeasured) {
      const rlimit r{static_cast<rlim_t>(vm * page + limitBytes),
                     static_cast<rlim_t>(vm * page + limitBytes)};
      ::setrlimit(RLIMIT_AS, &r);
    }
    ::alarm(60);
    bool ok = false;
    try {
      ok = work();
    } catch (...) {
      ok = false;
    }
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    const long long growth =
        kPeakMemoryMeasured ? static_cast<long long>(u.ru_maxrss) * 1024 - resident * page : 0;
    const long long answer = ok ? (growth > 0 ? growth : 0) : -1;
    (void)!::write(fds[1], &answer, sizeof answer);
    ::_exit(0);
  }
  ::close(fds[1]);
  long long answer = -1;
  if (::read(fds[0], &answer, sizeof answer) != static_cast<ssize_t>(sizeof answer)) answer = -1;
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? answer : -1;
}

inline constexpr long long kHostileAllowance = 64LL << 20;

}  // namespace quarn::testing
