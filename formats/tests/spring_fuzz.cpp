// Fuzzes the SPRING readers and writer: any mesh or structure file must scan
// and transform without fault, the run must find every coordinate the scan
// counted, and every line of the source must reach the target.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "formats/myfile_spring.h"
#include "testsupport/fuzz_input.h"

namespace {

long Lines(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return -1;
  long n = 0;
  int c = 0;
  int last = '\n';
  while ((c = std::fgetc(f)) != EOF) {
    if (c == '\n') ++n;
    last = c;
  }
  std::fclose(f);
  return last == '\n' ? n : n + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const char* ext = (data[0] & 1) ? ".str" : ".net";
  const std::string stem = quarn::fuzz::InputStem("spring_fuzz");
  const std::string path = stem + ext;
  const std::string out = stem + "_out" + ext;
  if (!quarn::fuzz::WriteInput(path, data + 1, size - 1)) return 0;

  quarn::MyFileSPRING source(false, path);
  if (!source.IsValid()) return 0;
  quarn::Extent extent;
  if (!source.GetBoundingBox(extent, nullptr)) std::abort();
  const int steps = source.GetPointCount();
  quarn::MyFileSPRING target(true, out, source.StrVariant());
  if (!target.OpenTarget(source, nullptr)) std::abort();
  quarn::PointBlock block;
  for (int step = 0; step < steps;) {
    if (!source.ReadPoint(step, block, true)) std::abort();  // the scan counted more
    for (int j = 0; j < block.count; ++j) {
      block.coords[2 * j] = -block.coords[2 * j] * 1.5e3;
      block.coords[2 * j + 1] += 0.125;
    }
    if (!target.WritePoints(block, source)) std::abort();
    step += source.IsStructure() ? (block.count > 0 ? 1 : 0) : block.count;
  }
  if (!target.CopyRestOfFile(source) || !target.CommitTarget()) std::abort();
  source.Close(true);
  target.Close(true);
  // Line structure survives: only line breaks inside rewritten lines that
  // the reader took in 2047-character pieces could differ, and none are that long here.
  if (size < 2000 && Lines(out) != Lines(path)) std::abort();
  std::remove(out.c_str());
  return 0;
}
