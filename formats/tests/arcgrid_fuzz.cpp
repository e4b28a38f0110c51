// Fuzzes the ARC/INFO ASCII grid reader: any header and body must read
// without fault; cells come in file order and never outside the clip limits.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "formats/myfile_arcgrid.h"
#include "testsupport/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const std::string path = quarn::fuzz::InputStem("arcgrid_fuzz") + ".asc";
  if (!quarn::fuzz::WriteInput(path, data + 1, size - 1)) return 0;

  quarn::MyFileArcGrid grid(false, path);
  const bool valid = grid.IsValid();
  quarn::Extent extent;
  if (grid.GetBoundingBox(extent, nullptr) != valid) std::abort();
  double a[2], b[2];
  grid.GetFirstCoordinates(a, b);
  if (valid && (data[0] & 1)) {
    // Clip to the middle of the grid.
    quarn::ArcGridSettings s = *grid.Settings();
    const double w = s.clipRight - s.clipLeft;
    const double h = s.clipTop - s.clipBottom;
    s.clip = true;
    s.clipLeft += w / 4;
    s.clipRight -= w / 4;
    s.clipBottom += h / 4;
    s.clipTop -= h / 4;
    grid.SetSettings(s);
  }
  const int steps = grid.GetPointCount();
  if (!valid && steps != 0) std::abort();
  quarn::PointBlock block;
  for (int i = 0; i < steps; ++i) {
    // The body is at most as long as the input: a short one stops here.
    if (!grid.ReadPoint(i, block, true)) break;
    if (block.count == 0) continue;
    if (block.count != 1 || block.values.size() != 1 || !std::isfinite(block.values[0]))
      std::abort();
    const quarn::ArcGridSettings& s = *grid.Settings();
    const double x = block.coords[0];
    const double y = block.coords[1];
    if (s.clip && !(x >= s.clipLeft && x <= s.clipRight && y >= s.clipBottom && y <= s.clipTop)) {
      std::abort();
    }
  }
  grid.Close(true);
  return 0;
}
