#pragma once
// NTv2 grid files built in memory for tests, in the binary (.gsb) and the
// text (.gsa) form. Angles in arc-seconds, longitudes positive west.
#include <functional>
#include <string>
#include <vector>

namespace quarn::testing {

struct Ntv2Node {
  float latShift, lonShift, latAccuracy, lonAccuracy;
};

struct Ntv2SubGridData {
  std::string name, parent = "NONE";
  double sLat, nLat, eLong, wLong, latInc, longInc;
  // Node k in file order: rows from the south, within a row from the east.
  // Without one every node is zero.
  std::function<Ntv2Node(int k)> node;
  int gsCount = -1;  // the GS_COUNT written; -1: rows × columns
  std::string created = "20240101", updated = "20240102";

  int Columns() const { return static_cast<int>((wLong - eLong) / longInc + 0.5) + 1; }
  int Rows() const { return static_cast<int>((nLat - sLat) / latInc + 0.5) + 1; }
  int Count() const { return gsCount >= 0 ? gsCount : Rows() * Columns(); }
};

struct Ntv2FileData {
  std::vector<Ntv2SubGridData> subGrids;
  std::string gsType = "SECONDS", version = "NTv2.0", systemF = "FROM", systemT = "TO";
  double majorF = 6377397.155, minorF = 6356078.963, majorT = 6378137.0, minorT = 6356752.314;
  int numFile = -1;  // the NUM_FILE written; -1: the number of sub-grids
};

// The binary form: 16-byte records, numbers in the chosen byte order.
std::string Ntv2Binary(const Ntv2FileData& grid, bool bigEndian = false);
// The text form; `countFormat` prints the header's record counts.
std::string Ntv2Text(const Ntv2FileData& grid, const char* countFormat = "%3d");

}  // namespace quarn::testing
