#include "formats/bingrid_settings.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

namespace quarn {
namespace {

constexpr double kArcSec = 1.0 / 3600.0;

BinGridSettings Accepted(const BinGridForm& form) {
  BinGridSettings s;
  EXPECT_TRUE(AcceptBinGridForm(form, s));
  return s;
}

// --- Presets: the file name places SRTM and GTOPO30 tiles ---------------------

struct TileCase {
  int preset;
  const char* path;
  double firstX, firstY;  // the first sample (row 0, column 0)
  double lastX, lastY;    // the last sample
  int rows, columns;
  double left, bottom, right, top;
};

class PresetLayout : public ::testing::TestWithParam<TileCase> {};

TEST_P(PresetLayout, PlacesSamplesAndLimits) {
  const TileCase& c = GetParam();
  BinGridForm form = MakeBinGridForm(c.preset, c.path, nullptr);
  EXPECT_FALSE(form.layoutEditable);
  EXPECT_EQ(form.unit, kGridUnitDms);
  form.clip = true;  // the preset limits, as the user would confirm them
  const BinGridSettings s = Accepted(form);
  EXPECT_EQ(s.rows, c.rows);
  EXPECT_EQ(s.columns, c.columns);
  EXPECT_EQ(s.sampleBytes, 2);
  EXPECT_TRUE(s.swapBytes);
  EXPECT_TRUE(s.IsDegreeUnit());
  const double tol = 1e-9;
  EXPECT_NEAR(s.originX, c.firstX, tol);
  EXPECT_NEAR(s.originY, c.firstY, tol);
  EXPECT_NEAR(GridRight(s), c.lastX, tol);
  EXPECT_NEAR(GridBottom(s), c.lastY, tol);
  EXPECT_NEAR(s.clipLeft, c.left, tol);
  EXPECT_NEAR(s.clipBottom, c.bottom, tol);
  EXPECT_NEAR(s.clipRight, c.right, tol);
  EXPECT_NEAR(s.clipTop, c.top, tol);
}

INSTANTIATE_TEST_SUITE_P(
    Tiles, PresetLayout,
    ::testing::Values(
        TileCase{kGridSrtm, "/data/N47E011.hgt", 11, 48, 12, 47, 1201, 1201, 11, 47, 12, 48},
        TileCase{kGridSrtm, "C:\\dem\\S12W077.hgt", -77, -11, -76, -12, 1201, 1201, -77, -12, -76,
                 -11},
        // 15 arc seconds east and south of the tile corner; 4800 columns up to 20 degrees.
        TileCase{kGridGtopo30, "W020N40.DEM", -20 + 15 * kArcSec, 40 - 15 * kArcSec,
                 20 - 15 * kArcSec, -10 + 15 * kArcSec, 6000, 4800, -20, -10, 20, 40},
        TileCase{kGridGtopo30, "w060s60.dem", -60 + 15 * kArcSec, -60 - 15 * kArcSec,
                 -15 * kArcSec, -90 + 15 * kArcSec, 3600, 7200, -60, -90, 0, -60},
        TileCase{kGridEgm96, "WW15MGH.DAC", -180, 90, 179.75, -90, 721, 1440, -180, -90, 179.75,
                 90}));

TEST(BinGridPreset, GtopoColumnsAllInsideTheLimits) {
  BinGridForm form = MakeBinGridForm(kGridGtopo30, "W020N40.DEM", nullptr);
  form.clip = true;
  BinGridSettings s = Accepted(form);
  EXPECT_EQ(ClippedCellCount(s), 6000 * 4800);
}

TEST(BinGridPreset, FileNamesThatAreNoTileLeaveThePositionEmpty) {
  for (const char* name : {"dem.hgt", "X47E011.hgt", "N47Q011.hgt", "N4xE011.hgt", "N95E011.hgt"}) {
    const BinGridForm form = MakeBinGridForm(kGridSrtm, name, nullptr);
    EXPECT_TRUE(form.insertX.empty()) << name;
    BinGridSettings s;
    EXPECT_FALSE(AcceptBinGridForm(form, s)) << name;
  }
}

TEST(BinGridPreset, ShowsDegreeMinuteSecondTexts) {
  const BinGridForm egm = MakeBinGridForm(kGridEgm96, "WW15MGH.DAC", nullptr);
  EXPECT_EQ(egm.insertX, "-180\xB0 0' 0.0\"");
  EXPECT_EQ(egm.cellX, "0\xB0" "15' 0.0\"");
  EXPECT_EQ(egm.clipRight, "179\xB0" "45' 0.0\"");
  EXPECT_EQ(egm.value, "-9999");
  EXPECT_EQ(egm.title, "EGM96 15' Geoid (Earth Gravitation Model by NGA/NASA)");
  EXPECT_FALSE(egm.ShowsProjectedLabels());
  EXPECT_EQ(GridDmsText(3 * kArcSec), "0\xB0 0' 3.0\"");
  EXPECT_EQ(GridDmsText(-0.5), "-0\xB0" "30' 0.0\"");
  EXPECT_EQ(GridDmsText(10.999999999), "11\xB0 0' 0.0\"");
}

TEST(BinGridPreset, OnlyThePresetButtonsAreEnabled) {
  const BinGridForm srtm = MakeBinGridForm(kGridSrtm, "N47E011.hgt", nullptr);
  EXPECT_EQ(srtm.position, kGridLowerLeft);
  EXPECT_FALSE(srtm.inside);
  EXPECT_TRUE(srtm.positionEnabled[kGridLowerLeft]);
  EXPECT_FALSE(srtm.positionEnabled[kGridUpperLeft]);
  EXPECT_FALSE(srtm.insideEnabled);
  EXPECT_FALSE(srtm.littleEndianEnabled);
  EXPECT_FALSE(srtm.clip);
  const BinGridForm user = MakeBinGridForm(99, "grid.raw", nullptr);
  EXPECT_EQ(user.preset, kGridUser);
  EXPECT_EQ(user.title, "User defined binary grid");
  EXPECT_TRUE(user.layoutEditable);
  EXPECT_TRUE(user.positionEnabled[kGridLowerRight]);
  EXPECT_TRUE(user.bigEndian);
  EXPECT_TRUE(user.insideEnabled && user.cornerEnabled);
  EXPECT_EQ(user.unit, kGridUnitNone);
}

TEST(BinGridPreset, GeoTiffFromTheScan) {
  GeoTiffScan scan;
  scan.loaded = true;
  scan.isGeoTiff = true;
  scan.width = 4;
  scan.height = 3;
  scan.depth = 16;
  scan.left = 500000;
  scan.right = 500040;
  scan.top = 5300030;
  scan.bottom = 5300000;
  scan.hasNoData = true;
  scan.noData = -9999.7;
  const BinGridForm form = MakeBinGridForm(kGridGeoTiff, "g.tif", &scan);
  EXPECT_FALSE(form.notGeoTiff);
  EXPECT_EQ(form.insertX, "500000.000000");
  EXPECT_EQ(form.cellY, "10.000000");
  EXPECT_EQ(form.value, "-9999");  // truncated
  EXPECT_EQ(form.rows, "3");
  EXPECT_FALSE(form.bigEndian);
  const BinGridSettings s = Accepted(form);
  EXPECT_FALSE(s.IsRaw());
  EXPECT_DOUBLE_EQ(s.originX, 500005);  // inside: the first pixel's centre
  EXPECT_DOUBLE_EQ(s.originY, 5300025);

  scan.isGeoTiff = false;
  scan.hasNoData = false;
  EXPECT_TRUE(MakeBinGridForm(kGridGeoTiff, "plain.tif", &scan).notGeoTiff);
  EXPECT_EQ(MakeBinGridForm(kGridGeoTiff, "plain.tif", &scan).value, "0");
}

// --- OK: the insertion corner and the grid-point kind place the first sample --

struct CornerCase {
  int position;
  bool inside;
  double originX, originY;
};

class InsertionCorner : public ::testing::TestWithParam<CornerCase> {};

// A 3 x 4 grid of 10 x 5 cells whose insertion point is (100, 200).
TEST_P(InsertionCorner, FirstSampleIsTheTopLeftOne) {
  const CornerCase& c = GetParam();
  BinGridForm f = MakeBinGridForm(kGridUser, "grid.raw", nullptr);
  f.insertX = "100";
  f.insertY = "200";
  f.cellX = "10";
  f.cellY = "5";
  f.rows = "3";
  f.columns = "4";
  f.value = "-1";
  f.bits = "16";
  f.position = c.position;
  f.inside = c.inside;
  const BinGridSettings s = Accepted(f);
  EXPECT_DOUBLE_EQ(s.originX, c.originX);
  EXPECT_DOUBLE_EQ(s.originY, c.originY);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, InsertionCorner,
    ::testing::Values(CornerCase{kGridUpperLeft, false, 100, 200},
                      CornerCase{kGridUpperLeft, true, 105, 197.5},
                      CornerCase{kGridLowerLeft, false, 100, 210},
                      // the centre of the top-left cell of a grid whose outer
                      // lower-left corner is the insertion point
                      CornerCase{kGridLowerLeft, true, 105, 212.5},
                      CornerCase{kGridUpperRight, false, 70, 200},
                      CornerCase{kGridUpperRight, true, 65, 197.5},
                      CornerCase{kGridLowerRight, false, 70, 210},
                      CornerCase{kGridLowerRight, true, 65, 212.5}));

BinGridForm UserForm() {
  BinGridForm f = MakeBinGridForm(kGridUser, "grid.raw", nullptr);
  f.insertX = "0";
  f.insertY = "0";
  f.cellX = f.cellY = "1";
  f.rows = f.columns = "2";
  f.value = "0";
  f.bits = "16";
  return f;
}

TEST(BinGridAccept, RefusesWhatARunCannotRead) {
  struct Case {
    const char* what;
    void (*edit)(BinGridForm&);
  } cases[] = {
      {"empty insertion", [](BinGridForm& f) { f.insertX.clear(); }},
      {"text in cells", [](BinGridForm& f) { f.cellX = "1x"; }},
      {"zero rows", [](BinGridForm& f) { f.rows = "0"; }},
      {"fractional columns", [](BinGridForm& f) { f.columns = "2.5"; }},
      {"fractional value", [](BinGridForm& f) { f.value = "1.5"; }},
      {"bits not whole bytes", [](BinGridForm& f) { f.bits = "12"; }},
      {"zero cell size", [](BinGridForm& f) { f.cellY = "0"; }},
      {"cell count beyond a run", [](BinGridForm& f) { f.rows = f.columns = "50000"; }},
      {"clip without limits", [](BinGridForm& f) { f.clip = true; }},
      {"filter on raw samples", [](BinGridForm& f) { f.evaluation = kGridEvalFilter; }},
      {"ignore on raw samples", [](BinGridForm& f) { f.evaluation = kGridEvalIgnore; }},
      {"decimal text with degree unit",
       [](BinGridForm& f) { f.unit = kGridUnitDms; }},
  };
  BinGridSettings s;
  ASSERT_TRUE(AcceptBinGridForm(UserForm(), s));
  for (const Case& c : cases) {
    BinGridForm f = UserForm();
    c.edit(f);
    BinGridSettings out;
    out.rows = 77;
    EXPECT_FALSE(AcceptBinGridForm(f, out)) << c.what;
    EXPECT_EQ(out.rows, 77) << c.what;  // untouched
  }
}

TEST(BinGridAccept, EvaluationTakesValueOrChannels) {
  BinGridForm f = UserForm();
  f.evaluation = kGridEvalThisValue;
  f.value = "-32768";
  EXPECT_EQ(Accepted(f).value, -32768);

  GeoTiffScan scan;
  scan.width = scan.height = 2;
  scan.right = scan.top = 2;
  scan.depth = 8;
  BinGridForm g = MakeBinGridForm(kGridGeoTiff, "rgb.tif", &scan);
  g.evaluation = kGridEvalFilter;
  g.channelR = "200";
  g.accuracyR = "5";
  const BinGridSettings s = Accepted(g);
  EXPECT_EQ(s.channelR, 200);
  EXPECT_EQ(s.accuracyR, 5);
  EXPECT_EQ(s.value, 0);
  g.channelG = "256";
  BinGridSettings t;
  EXPECT_FALSE(AcceptBinGridForm(g, t));
}

TEST(BinGridAccept, ClippedCountIsTheCellsInsideTheLimits) {
  BinGridForm f = UserForm();
  f.rows = "10";
  f.columns = "20";
  f.inside = false;
  f.insertY = "9";
  f.clip = true;
  // Samples at x 0..19, y 0..9; the limits take x 2..5 and y 7..20.
  f.clipLeft = "1.5";
  f.clipRight = "5";
  f.clipBottom = "7";
  f.clipTop = "20";
  const BinGridSettings s = Accepted(f);
  EXPECT_EQ(ClippedCellCount(s), 4 * 3);
  BinGridSettings away = s;
  away.clipLeft = 100;
  away.clipRight = 200;
  EXPECT_EQ(ClippedCellCount(away), 0);
}

// --- Samples --------------------------------------------------------------

struct SampleCase {
  unsigned char bytes[4];
  int size;
  bool bigEndian;
  int value;
};

class RawSample : public ::testing::TestWithParam<SampleCase> {};

TEST_P(RawSample, Value) {
  const SampleCase& c = GetParam();
  EXPECT_EQ(RawSampleValue(c.bytes, c.size, c.bigEndian), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    ByteOrders, RawSample,
    ::testing::Values(SampleCase{{0x01, 0x02}, 2, true, 258},
                      SampleCase{{0x01, 0x02}, 2, false, 513},
                      SampleCase{{0x80, 0x00}, 2, true, -32768},
                      SampleCase{{0xF1, 0xD8}, 2, false, -9999},
                      // 8-bit samples are unsigned bytes
                      SampleCase{{0xFF}, 1, true, 255},
                      // wider samples: their low-order 16 bits, signed
                      SampleCase{{0x12, 0x34, 0xFF, 0xFE}, 4, true, -2},
                      SampleCase{{0xFE, 0xFF, 0x34, 0x12}, 4, false, -2}));

}  // namespace
}  // namespace quarn
