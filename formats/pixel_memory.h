#pragma once
// Large pixel areas of ImageMagick in transparent huge pages, faulted in at
// once. A 4000 x 4000 image holds 128 MB of 16-bit pixels; taken page fault
// by page fault in 4 KiB pages they cost more than reading and warping the
// image, in 2 MiB pages almost nothing.
#include <cstddef>

namespace quarn {

// Installs the allocator before the first image is made; later calls do
// nothing. Small requests keep going to posix_memalign.
void UseHugePagesForPixelAreas();

// How many threads fault a large area in, each a share of it: a run's worker
// count, so the filling of the pages goes at the speed of the run's cores.
// 1 until set.
void SetPixelAreaFillThreads(int threads);

// Pixels held outside ImageMagick, in the same kind of memory, faulted in
// as they are first written: zeros to start with; empty when the memory
// cannot be had.
class PixelArea {
 public:
  PixelArea() = default;
  explicit PixelArea(std::size_t bytes);
  ~PixelArea();
  PixelArea(PixelArea&& other) noexcept;
  PixelArea& operator=(PixelArea&& other) noexcept;
  PixelArea(const PixelArea&) = delete;
  PixelArea& operator=(const PixelArea&) = delete;

  unsigned char* Data() const { return data_; }
  std::size_t Size() const { return size_; }
  bool Empty() const { return data_ == nullptr; }

  // Sets every pixel (`pixelBytes` each) of an area not written yet to
  // `pixel`, shared out among the fill threads; zeros cost nothing.
  void Fill(const unsigned char* pixel, std::size_t pixelBytes);

 private:
  void Release();

  unsigned char* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace quarn
