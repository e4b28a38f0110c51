#pragma once
// A small binary NTv2 grid for the dialog tests: two sub-grids, the second a
// child of the first, with constant shifts.
#include <string>

#include <gtest/gtest.h>

#include "testsupport/files.h"
#include "testsupport/ntv2_writer.h"

namespace quarn::testing {

// SYSTEM_F "DHDN90", SYSTEM_T "ETRS89"; sub-grid "GERMANY" (3 x 3 nodes,
// 3600" spacing) and its child "BERLIN" (2 x 2 nodes).
inline Ntv2FileData TestGrid() {
  auto sub = [](const char* name, const char* parent, double s0, double w, int n) {
    Ntv2SubGridData g;
    g.name = name;
    g.parent = parent;
    g.created = "20010101";
    g.updated = "20020202";
    g.sLat = s0;
    g.nLat = s0 + 3600.0 * (n - 1);
    g.eLong = w - 3600.0 * (n - 1);
    g.wLong = w;
    g.latInc = g.longInc = 3600.0;
    g.node = [](int) { return Ntv2Node{0.5f, -1.5f, 0.01f, 0.02f}; };
    return g;
  };
  Ntv2FileData grid;
  grid.version = "BETA02";
  grid.systemF = "DHDN90";
  grid.systemT = "ETRS89";
  grid.subGrids = {sub("GERMANY", "NONE", 180000.0, -18000.0, 3),
                   sub("BERLIN", "GERMANY", 183600.0, -21600.0, 2)};
  return grid;
}

// A test with that grid written to a temporary file (`path_`).
class TestGsbFile : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(WriteFile(path_, Ntv2Binary(TestGrid()))); }
  TempFolder dir_;
  std::string path_ = dir_.File("test.gsb");
};

}  // namespace quarn::testing
