// Fuzzes the TIFF sample readers of the image warp: the input is written as a
// .tif, its layout is read, and its rows are decoded with every band; none of
// it may fault, whatever the tags claim.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "formats/tiff_copy.h"
#include "formats/tiff_rows.h"
#include "testsupport/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = quarn::fuzz::InputStem("tiff_fuzz") + ".tif";
  if (!quarn::fuzz::WriteInput(path, data, size)) return 0;
  quarn::TiffCopyLayout layout;
  const bool copyable = quarn::ReadTiffCopyLayout(path, layout);
  quarn::TiffRows rows;
  if (rows.Open(path, nullptr, quarn::TiffBands::kAll)) {
    if (copyable && rows.PixelBytes() != layout.PixelBytes()) __builtin_trap();
    // Rows this wide are fine to read but slow to fuzz.
    if (static_cast<std::uint64_t>(rows.Width()) * rows.PixelBytes() <= (1u << 20)) {
      const int last = std::min(rows.Height(), 256);
      for (int r = 0; r < last; ++r) {
        const unsigned char* p = rows.RowSamples(r);
        if (!p) continue;
        unsigned sum = 0;
        for (std::size_t i = 0; i < static_cast<std::size_t>(rows.Width()) * rows.PixelBytes(); ++i)
          sum += p[i];
        if (sum == 0xFFFFFFFFu) std::puts("");
      }
    }
  }
  std::remove(path.c_str());
  return 0;
}
