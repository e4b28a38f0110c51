// Fuzzes the ASCII table reader: any bytes under any layout must scan, count
// and read without fault, and reading delivers exactly the scanned points.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "formats/myfile_ascii.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  quarn::PrnSettings layout;
  layout.defined = true;
  layout.xColumn = data[0] % 40;  // 0 is an unusable layout, refused
  layout.xLength = data[1] % 40;
  layout.yColumn = data[2] % 40 + 1;
  layout.yLength = data[3] % 40 + 1;
  layout.zColumn = data[4] % 40 + 1;
  layout.zLength = data[5] % 40 + 1;
  layout.twoD = (data[6] & 1) == 0;
  layout.decimalMark = (data[6] & 2) ? ',' : '.';
  layout.firstLine = data[7] % 5 + 1;

  static const std::string path = "/tmp/quarn_ascii_fuzz_" + std::to_string(::getpid()) + ".txt";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data + 8, 1, size - 8, f);
  std::fclose(f);

  quarn::MyFileASCII file(false, path, &layout, 3);
  file.IsValid();
  quarn::Extent extent;
  const bool scanned = file.GetBoundingBox(extent, nullptr);
  const int steps = file.GetPointCount();
  if (!scanned && steps != 0) std::abort();
  quarn::PointBlock block;
  int delivered = 0;
  for (int i = 0; i < steps; ++i) {
    if (!file.ReadPoint(i, block, true)) std::abort();
    delivered += block.count;
  }
  if (delivered != steps) std::abort();
  if (file.ReadPoint(steps, block, true) && block.count != 0) std::abort();
  return 0;
}
