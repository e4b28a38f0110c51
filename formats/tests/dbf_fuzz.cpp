// Fuzzes the dBase handler on any table bytes: validity, first coordinates,
// the scan, reading every record and building a target that copies the
// source's records must never fault, and a table that is valid has a record
// count its file can hold.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "formats/myfile_dbf.h"
#include "testsupport/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string stem = quarn::fuzz::InputStem("dbf_fuzz");
  const std::string path = stem + ".dbf";
  const std::string out = stem + "_out.dbf";
  if (!quarn::fuzz::WriteInput(path, data + 1, size - 1)) return 0;

  quarn::MyFileDBF source(false, path);
  if (!source.IsValid()) return 0;
  const int records = source.GetPointCount();
  // Every record takes at least its deletion flag byte.
  if (records < 0 || static_cast<std::size_t>(records) > size) std::abort();
  std::vector<quarn::DbfFieldInfo> fields;
  if (!quarn::ReadDbfFields(path, fields)) return 0;
  const std::vector<quarn::DbfFieldInfo> numeric = quarn::NumericFields(fields);
  if (numeric.size() < 2) return 0;
  const bool heights = (data[0] & 1) && numeric.size() > 2;
  quarn::DbfSettings s;
  if (!quarn::MakeImportSettings(numeric, 0, 1, heights ? 2 : -1, heights, s)) std::abort();
  source.SetSettings(s);
  double a[2];
  double b[2];
  source.GetFirstCoordinates(a, b);
  quarn::Extent extent;
  source.GetBoundingBox(extent, nullptr);

  quarn::DbfSettings t = s;
  const int mode = (data[0] >> 1) % 3;
  bool made = false;
  if (mode == quarn::kDbfExportReplace) {
    made = quarn::MakeReplaceSettings(numeric, 0, 1, heights ? 2 : -1, heights, t);
  } else {
    made = quarn::MakeNewFieldSettings(mode, "QUARNX", "QUARNY", "QUARNZ", heights, fields, t);
  }
  quarn::MyFileDBF target(true, out);
  if (made) target.SetSettings(t);
  const bool open = made && target.OpenTarget(source, nullptr);
  quarn::PointBlock block;
  for (int i = 0; i < records; ++i) {
    if (!source.ReadPoint(i, block, true)) break;
    if (block.count > 1) std::abort();
    if (open && !target.WritePoints(i, block)) break;
  }
  source.Close(true);
  target.Close(false);
  std::remove(out.c_str());
  return 0;
}
