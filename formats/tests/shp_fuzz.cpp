// Fuzzes the shape handler: the input is split into a .shp and a .shx file
// (the first four bytes give the length of the .shp part). Opening, the
// header extent, reading every entity and writing it to a target must never
// fault.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "formats/myfile_shp.h"
#include "testsupport/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::size_t shpSize =
      std::min<std::size_t>(size - 4, (std::size_t{data[0]} << 8 | data[1]) * 4 + data[2]);
  const std::string stem = quarn::fuzz::InputStem("shp_fuzz");
  const std::string out = stem + "_out.shp";
  if (!quarn::fuzz::WriteInput(stem + ".shp", data + 4, shpSize) ||
      !quarn::fuzz::WriteInput(stem + ".shx", data + 4 + shpSize, size - 4 - shpSize)) {
    return 0;
  }
  quarn::MyFileSHP source(false, stem + ".shp");
  if (!source.IsValid()) return 0;
  quarn::Extent extent;
  source.GetBoundingBox(extent, nullptr);
  const int entities = source.GetPointCount();
  quarn::MyFileSHP target(true, out);
  const bool open = target.OpenTarget(source, nullptr);
  quarn::PointBlock block;
  for (int i = 0; i < entities; ++i) {
    if (!source.ReadPoint(i, block, true)) continue;
    SHPObject* shape = source.CurrentShape();
    if (!shape || block.count < 0 ||
        block.coords.size() != 2 * static_cast<std::size_t>(block.count)) {
      std::abort();
    }
    for (double& v : block.coords) v = v * 0.5 + 1.0;
    if (open && !target.WritePoints(*shape, block)) break;
  }
  source.Close(true);
  if (open && (data[3] & 1)) target.CommitTarget();
  target.Close(false);
  for (const char* ext : {".shp", ".shx"}) std::remove((stem + ext).c_str());
  return 0;
}
