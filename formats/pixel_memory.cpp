#include "formats/pixel_memory.h"

#include <Magick++.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace quarn {

namespace {

#ifdef MADV_POPULATE_WRITE
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateWrite = 23;  // Linux 5.14
#endif
constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this a request is not a pixel area worth a mapping of its own.
constexpr std::size_t kLargeRequest = std::size_t{8} << 20;

std::atomic<int> g_fillThreads{1};

// Runs work(i) for each stretch i < stretches on up to the fill thread
// count, the calling thread among them, each taking the next stretch while
// any are left: how long a stretch of pages takes varies a lot (a page the
// machine has not used yet costs far more), so fixed shares would leave one
// thread waiting for the other.
template <typename Work>
void ForEachStretch(std::size_t stretches, const Work& work) {
  const auto threads = std::clamp<std::size_t>(
      static_cast<std::size_t>(std::max(g_fillThreads.load(std::memory_order_relaxed), 1)), 1,
      std::max<std::size_t>(stretches, 1));
  std::atomic<std::size_t> next{0};
  const auto take = [&] {
    for (std::size_t i = next++; i < stretches; i = next++) work(i);
  };
  std::vector<std::thread> helpers;
  for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(take);
  take();
  for (std::thread& h : helpers) h.join();
}

// Faults the area in, stretches of huge pages on the fill threads.
void Populate(void* area, std::size_t length) {
  constexpr std::size_t kStretch = 4 * kHugePage;
  auto* base = static_cast<char*>(area);
  ForEachStretch((length + kStretch - 1) / kStretch, [&](std::size_t i) {
    const std::size_t first = i * kStretch;
    madvise(base + first, std::min(length - first, kStretch), kPopulateWrite);
  });
}

// The mappings handed out, by address, with their lengths. ImageMagick
// allocates from several threads.
std::mutex& MappingsMutex() {
  static std::mutex m;
  return m;
}
std::unordered_map<void*, std::size_t>& Mappings() {
  static auto* m = new std::unordered_map<void*, std::size_t>();  // outlives static destructors
  return *m;
}

std::size_t RoundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

// Maps `size` bytes starting on a huge-page boundary, so that the kernel can
// back the whole area with huge pages; `populate`: faulted in at once.
void* MapAligned(std::size_t size, std::size_t& length, bool populate) {
  length = RoundUp(size, kHugePage);
  if (length < size) return nullptr;
  const std::size_t reserve = length + kHugePage;
  void* raw = mmap(nullptr, reserve, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = RoundUp(start, kHugePage);
  const std::size_t head = aligned - start;
  const std::size_t tail = reserve - head - length;
  if (head) munmap(raw, head);
  if (tail) munmap(reinterpret_cast<void*>(aligned + length), tail);
  void* area = reinterpret_cast<void*>(aligned);
  // Both are advice; without them (older kernels, huge pages off) the area
  // works the same, only slower to fill.
  madvise(area, length, MADV_HUGEPAGE);
  // Every page is written soon anyway; one call instead of a fault per page.
  if (populate) Populate(area, length);
  return area;
}

void* AcquireAligned(std::size_t size, std::size_t alignment, bool populate) {
  if (size >= kLargeRequest) {
    std::size_t length = 0;
    if (void* area = MapAligned(size, length, populate)) {
      std::lock_guard<std::mutex> lock(MappingsMutex());
      Mappings().emplace(area, length);
      return area;
    }
  }
  void* memory = nullptr;
  if (alignment < sizeof(void*)) alignment = sizeof(void*);
  if (posix_memalign(&memory, alignment, size ? size : 1) != 0) return nullptr;
  return memory;
}

// ImageMagick's pixel areas are filled in as soon as they are made.
void* AcquireFilledSoon(std::size_t size, std::size_t alignment) {
  return AcquireAligned(size, alignment, true);
}

void RelinquishAligned(void* memory) {
  if (!memory) return;
  {
    std::lock_guard<std::mutex> lock(MappingsMutex());
    auto it = Mappings().find(memory);
    if (it != Mappings().end()) {
      munmap(it->first, it->second);
      Mappings().erase(it);
      return;
    }
  }
  std::free(memory);
}

}  // namespace

void SetPixelAreaFillThreads(int threads) {
  g_fillThreads.store(std::max(threads, 1), std::memory_order_relaxed);
}

void UseHugePagesForPixelAreas() {
  static std::once_flag once;
  std::call_once(once, [] {
    MagickCore::SetMagickAlignedMemoryMethods(AcquireFilledSoon, RelinquishAligned);
  });
}

PixelArea::PixelArea(std::size_t bytes) {
  if (bytes == 0) return;
  // Not faulted in here: a warp writes its target in about the order of the
  // rows, so the pages come in while the run works, not before it starts.
  data_ = static_cast<unsigned char*>(AcquireAligned(bytes, 64, false));
  if (!data_) return;
  size_ = bytes;
  // A mapping starts as zeros; a small area does not.
  bool mapped = false;
  {
    std::lock_guard<std::mutex> lock(MappingsMutex());
    mapped = Mappings().count(data_) != 0;
  }
  if (!mapped) std::memset(data_, 0, bytes);
}

PixelArea::~PixelArea() { Release(); }

PixelArea::PixelArea(PixelArea&& other) noexcept : data_(other.data_), size_(other.size_) {
  other.data_ = nullptr;
  other.size_ = 0;
}

PixelArea& PixelArea::operator=(PixelArea&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = other.data_;
    size_ = other.size_;
    other.data_ = nullptr;
    other.size_ = 0;
  }
  return *this;
}

void PixelArea::Release() {
  RelinquishAligned(data_);
  data_ = nullptr;
  size_ = 0;
}

void PixelArea::Fill(const unsigned char* pixel, std::size_t pixelBytes) {
  if (!data_ || pixelBytes == 0) return;
  const std::size_t pixels = size_ / pixelBytes;
  // The area holds zeros already.
  if (std::all_of(pixel, pixel + pixelBytes, [](unsigned char b) { return b == 0; })) return;
  // Stretches of whole pixels, each filled by doubling what it holds.
  constexpr std::size_t kStretchBytes = std::size_t{8} << 20;
  const std::size_t perStretch = std::max<std::size_t>(kStretchBytes / pixelBytes, 1);
  ForEachStretch((pixels + perStretch - 1) / perStretch, [&](std::size_t i) {
    unsigned char* at = data_ + i * perStretch * pixelBytes;
    const std::size_t bytes = std::min(perStretch, pixels - i * perStretch) * pixelBytes;
    std::memcpy(at, pixel, pixelBytes);
    for (std::size_t done = pixelBytes; done < bytes; done *= 2) {
      std::memcpy(at + done, at, std::min(done, bytes - done));
    }
  });
}

}  // namespace quarn
