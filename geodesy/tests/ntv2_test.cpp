// NTv2 reader and lookup: real grids from proj-data where installed, and
// small grids written here for nesting, the text form, byte order and every
// way a file can fail to fit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "geodesy/ntv2.h"

namespace quarn {
namespace {

// ---- fixture writer ----

struct GridSpec {
  std::string name, parent;
  double sLat, nLat, eLong, wLong, latInc, longInc;
  float base;        // distinguishes the grids' shift values
  int gsCount = -1;  // -1: rows × columns
  int Columns() const { return static_cast<int>((wLong - eLong) / longInc + 0.5) + 1; }
  int Rows() const { return static_cast<int>((nLat - sLat) / latInc + 0.5) + 1; }
  int Count() const { return gsCount >= 0 ? gsCount : Rows() * Columns(); }
  // Linear in row and column, so bilinear interpolation reproduces it exactly
  // only when the right neighbours are used.
  float LatShift(int k) const { return base + 0.5f * (k / Columns()) + 0.25f * (k % Columns()); }
  float LonShift(int k) const { return -base + 0.125f * (k / Columns()) - 0.0625f * (k % Columns()); }
  double LatShiftAt(double lonW, double lat) const {
    return base + 0.5 * (lat - sLat) / latInc + 0.25 * (lonW - eLong) / longInc;
  }
  double LonShiftAt(double lonW, double lat) const {
    return -base + 0.125 * (lat - sLat) / latInc - 0.0625 * (lonW - eLong) / longInc;
  }
};

class GsbWriter {
 public:
  explicit GsbWriter(bool bigEndian) : big_(bigEndian) {}
  void Int(const char* kw, std::int32_t v) {
    Key(kw);
    Bytes(&v, 4);
    Pad(4);
  }
  void Text(const char* kw, const std::string& v) {
    Key(kw);
    std::string t = v;
    t.resize(8, ' ');
    out_ += t;
  }
  void Double(const char* kw, double v) {
    Key(kw);
    Bytes(&v, 8);
  }
  void Float(float v) { Bytes(&v, 4); }
  std::string& Out() { return out_; }

 private:
  void Key(const char* kw) { out_.append(kw, 8); }
  void Pad(int n) { out_.append(static_cast<std::size_t>(n), '\0'); }
  void Bytes(const void* p, std::size_t n) {
    std::string b(static_cast<const char*>(p), n);
    if (big_) b.assign(b.rbegin(), b.rend());
    out_ += b;
  }
  bool big_;
  std::string out_;
};

struct FileSpec {
  std::vector<GridSpec> grids;
  std::string systemF = "FROM", systemT = "TO";
  int numFile = -1;  // -1: grids.size()
};

std::string MakeGsb(const FileSpec& f, bool bigEndian = false) {
  GsbWriter w(bigEndian);
  w.Int("NUM_OREC", 11);
  w.Int("NUM_SREC", 11);
  w.Int("NUM_FILE", f.numFile >= 0 ? f.numFile : static_cast<int>(f.grids.size()));
  w.Text("GS_TYPE ", "SECONDS");
  w.Text("VERSION ", "NTv2.0");
  w.Text("SYSTEM_F", f.systemF);
  w.Text("SYSTEM_T", f.systemT);
  w.Double("MAJOR_F ", 6377397.155);
  w.Double("MINOR_F ", 6356078.963);
  w.Double("MAJOR_T ", 6378137.0);
  w.Double("MINOR_T ", 6356752.314);
  for (const GridSpec& g : f.grids) {
    w.Text("SUB_NAME", g.name);
    w.Text("PARENT  ", g.parent);
    w.Text("CREATED ", "20240101");
    w.Text("UPDATED ", "20240102");
    w.Double("S_LAT   ", g.sLat);
    w.Double("N_LAT   ", g.nLat);
    w.Double("E_LONG  ", g.eLong);
    w.Double("W_LONG  ", g.wLong);
    w.Double("LAT_INC ", g.latInc);
    w.Double("LONG_INC", g.longInc);
    w.Int("GS_COUNT", g.Count());
    for (int k = 0; k < g.Rows() * g.Columns(); ++k) {
      w.Float(g.LatShift(k));
      w.Float(g.LonShift(k));
      w.Float(0.01f);
      w.Float(0.02f);
    }
  }
  return w.Out();
}

std::string MakeGsa(const FileSpec& f, const char* countFormat = "%3d") {
  std::string s;
  char buf[128];
  auto count = [&](const char* kw, int v) {
    std::snprintf(buf, sizeof buf, "%s ", kw);
    s += std::string(buf).substr(0, 8);
    std::snprintf(buf, sizeof buf, countFormat, v);
    s += buf;
    s += "\n";
  };
  auto text = [&](const char* kw, const std::string& v) {
    std::string t = v;
    t.resize(8, ' ');
    s += std::string(kw) + t + "\n";
  };
  auto real = [&](const char* kw, double v, int width) {
    std::snprintf(buf, sizeof buf, "%s%*.6f\n", kw, width, v);
    s += buf;
  };
  count("NUM_OREC", 11);
  count("NUM_SREC", 11);
  count("NUM_FILE", f.numFile >= 0 ? f.numFile : static_cast<int>(f.grids.size()));
  text("GS_TYPE ", "SECONDS");
  text("VERSION ", "NTv2.0");
  text("SYSTEM_F", f.systemF);
  text("SYSTEM_T", f.systemT);
  real("MAJOR_F ", 6377397.155, 15);
  real("MINOR_F ", 6356078.963, 15);
  real("MAJOR_T ", 6378137.0, 15);
  real("MINOR_T ", 6356752.314, 15);
  for (const GridSpec& g : f.grids) {
    text("SUB_NAME", g.name);
    text("PARENT  ", g.parent);
    text("CREATED ", "20240101");
    text("UPDATED ", "20240102");
    real("S_LAT   ", g.sLat, 21);
    real("N_LAT   ", g.nLat, 21);
    real("E_LONG  ", g.eLong, 21);
    real("W_LONG  ", g.wLong, 21);
    real("LAT_INC ", g.latInc, 21);
    real("LONG_INC", g.longInc, 21);
    std::snprintf(buf, sizeof buf, "GS_COUNT%6d\n", g.Count());
    s += buf;
    for (int k = 0; k < g.Rows() * g.Columns(); ++k) {
      std::snprintf(buf, sizeof buf, "%16.6f%16.6f%16.6f%16.6f\n", g.LatShift(k), g.LonShift(k),
                    0.01, 0.02);
      s += buf;
    }
  }
  return s;
}

std::unique_ptr<QUARN_NTV2_FILE> LoadBytes(const std::string& bytes, bool binary,
                                           bool skipAccuracies = false) {
  auto f = std::make_unique<QUARN_NTV2_FILE>(nullptr, binary);
  if (!f->LoadFromMemory(bytes.data(), bytes.size(), skipAccuracies)) return nullptr;
  return f;
}

// A parent 0..3600 x 0..3600 (arc-seconds) at 600 spacing, a child covering
// 1200..2400 at 300, and a grandchild 1500..1800 at 150.
const GridSpec kParent{"PARENT", "NONE", 0, 3600, 0, 3600, 600, 600, 0.1f};
const GridSpec kChild{"CHILD", "PARENT", 1200, 2400, 1200, 2400, 300, 300, 0.2f};
const GridSpec kGrandchild{"GRAND", "CHILD", 1500, 1800, 1500, 1800, 150, 150, 0.3f};
// A second top-level grid east of the first (smaller west longitudes), of
// another size.
const GridSpec kEast{"EAST", "NONE", 0, 1800, -5400, -1800, 300, 450, 0.4f};

// ---- sub-grid choice ----

struct NestingCase {
  std::string name;
  std::vector<GridSpec> grids;
  double lonW, lat;
  std::string expected;  // SUB_NAME of the grid whose shift applies
  // The fixture's grids do not agree along their borders (real nested grids
  // do), so a reverse lookup starting on a child's limit may settle in the parent.
  bool checkInverse = true;
};
std::ostream& operator<<(std::ostream& os, const NestingCase& c) { return os << c.name; }

const GridSpec& ByName(const std::vector<GridSpec>& grids, const std::string& name) {
  for (const GridSpec& g : grids)
    if (g.name == name) return g;
  throw std::logic_error("no grid " + name);
}

class Ntv2Nesting : public ::testing::TestWithParam<NestingCase> {};

TEST_P(Ntv2Nesting, MostDetailedHoldingSubGridApplies) {
  const NestingCase& c = GetParam();
  const GridSpec& g = ByName(c.grids, c.expected);
  for (bool binary : {true, false}) {
    SCOPED_TRACE(binary ? "gsb" : "gsa");
    const std::string bytes = binary ? MakeGsb({c.grids}) : MakeGsa({c.grids});
    const auto f = LoadBytes(bytes, binary);
    ASSERT_TRUE(f);
    double dLon = 0, dLat = 0;
    ASSERT_TRUE(f->ShiftForward(c.lonW, c.lat, dLon, dLat));
    EXPECT_NEAR(dLat, g.LatShiftAt(c.lonW, c.lat), 1e-6);
    EXPECT_NEAR(dLon, g.LonShiftAt(c.lonW, c.lat), 1e-6);

    // The reverse lookup chooses the same way at each step.
    if (!c.checkInverse) continue;
    const double lonW2 = c.lonW + dLon, lat2 = c.lat + dLat;
    double iLon = 0, iLat = 0;
    ASSERT_TRUE(f->ShiftInverse(lonW2, lat2, iLon, iLat));
    EXPECT_NEAR(lonW2 + iLon, c.lonW, 1e-6);
    EXPECT_NEAR(lat2 + iLat, c.lat, 1e-6);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ntv2, Ntv2Nesting,
    ::testing::Values(
        NestingCase{"ChildAfterParent", {kParent, kChild}, 1650, 1650, "CHILD"},
        NestingCase{"ChildBeforeParent", {kChild, kParent}, 1650, 1650, "CHILD"},
        NestingCase{"ParentOutsideChild", {kParent, kChild}, 600, 3000, "PARENT"},
        NestingCase{"OnChildLimit", {kParent, kChild}, 2400, 1200, "CHILD", false},
        NestingCase{"Grandchild", {kParent, kChild, kGrandchild}, 1600, 1700, "GRAND"},
        NestingCase{"GrandchildFirst", {kGrandchild, kChild, kParent}, 1600, 1700, "GRAND"},
        NestingCase{"ChildOutsideGrandchild", {kParent, kGrandchild, kChild}, 2000, 2000, "CHILD"},
        // Without nesting the first holding sub-grid in file order applies.
        NestingCase{"OverlapWithoutNesting",
                    {kParent, GridSpec{"OTHER", "NONE", 1200, 2400, 1200, 2400, 300, 300, 0.7f}},
                    1650, 1650, "PARENT"},
        // Each grid interpolates with its own column count, whichever is looked up first.
        NestingCase{"SecondTopLevelGrid", {kParent, kEast}, -3000, 1000, "EAST"},
        NestingCase{"SecondTopLevelGridListedFirst", {kEast, kParent}, 1000, 3000, "PARENT"}),
    [](const auto& info) { return info.param.name; });

TEST(Ntv2, PointOutsideEverySubGridIsNotShifted) {
  const auto f = LoadBytes(MakeGsb({{kParent, kEast}}), true);
  ASSERT_TRUE(f);
  double dLon = 123, dLat = 456;
  EXPECT_FALSE(f->ShiftForward(3601, 100, dLon, dLat));
  EXPECT_FALSE(f->ShiftForward(100, -0.001, dLon, dLat));
  EXPECT_FALSE(f->ShiftForward(NAN, 100, dLon, dLat));
  EXPECT_FALSE(f->ShiftInverse(-1000, 100, dLon, dLat));  // in the gap between the grids
  EXPECT_EQ(dLon, 123);
  EXPECT_EQ(dLat, 456);

  double lat = 0.5, lon = -1.1;  // 1.1° west: inside neither grid
  EXPECT_FALSE(ApplyNtv2Shift(*f, 3600, false, lat, lon));
  EXPECT_FALSE(ApplyNtv2Shift(*f, 3600, true, lat, lon));
  EXPECT_EQ(lat, 0.5);
  EXPECT_EQ(lon, -1.1);
}

TEST(Ntv2, LimitsInterpolateAlongTheEdge) {
  // 1800 is not a whole number of spacings away from 0 in longitude for this
  // grid: nodes sit at 0, 700, 1400 and the last column is taken as 1400..1800.
  const GridSpec g{"G", "NONE", 0, 1200, 0, 1400, 400, 700, 3.0f};
  const auto f = LoadBytes(MakeGsb({{g}}), true);
  ASSERT_TRUE(f);
  const QUARN_NTV2_SUBGRID& s = f->SubGrid(0);
  ASSERT_EQ(s.Columns(), 3);
  ASSERT_EQ(s.Rows(), 4);
  double dLon, dLat;
  // Western limit, between rows: along the last column only.
  ASSERT_TRUE(f->ShiftForward(1400, 500, dLon, dLat));
  EXPECT_NEAR(dLat, g.LatShiftAt(1400, 500), 1e-6);
  // Northern limit, between columns: along the last row only.
  ASSERT_TRUE(f->ShiftForward(350, 1200, dLon, dLat));
  EXPECT_NEAR(dLat, g.LatShiftAt(350, 1200), 1e-6);
  EXPECT_NEAR(dLon, g.LonShiftAt(350, 1200), 1e-6);
  // North-west corner: the last node.
  ASSERT_TRUE(f->ShiftForward(1400, 1200, dLon, dLat));
  EXPECT_EQ(dLat, s.LatShift(11));
  EXPECT_EQ(dLon, s.LonShift(11));
  // South-east corner: the first node.
  ASSERT_TRUE(f->ShiftForward(0, 0, dLon, dLat));
  EXPECT_EQ(dLat, s.LatShift(0));
}

TEST(Ntv2, TextAndBinaryFormsAgree) {
  const FileSpec layout{{kParent, kChild, kEast}};
  const auto b = LoadBytes(MakeGsb(layout), true);
  const auto t = LoadBytes(MakeGsa(layout), false);
  ASSERT_TRUE(b);
  ASSERT_TRUE(t);
  EXPECT_STREQ(t->SYSTEM_F(), "FROM    ");
  EXPECT_STREQ(b->SYSTEM_F(), "FROM    ");
  EXPECT_STREQ(t->GS_TYPE(), "SECONDS ");
  EXPECT_NEAR(t->MAJOR_F(), b->MAJOR_F(), 1e-6);
  EXPECT_NEAR(t->MINOR_T(), b->MINOR_T(), 1e-6);
  ASSERT_EQ(t->NUM_FILE(), 3);
  for (int i = 0; i < 3; ++i) {
    const auto& sb = b->SubGrid(i);
    const auto& st = t->SubGrid(i);
    EXPECT_STREQ(st.SUB_NAME(), sb.SUB_NAME());
    EXPECT_STREQ(st.PARENT(), sb.PARENT());
    EXPECT_EQ(st.W_LONG(), sb.W_LONG());
    ASSERT_EQ(st.GS_COUNT(), sb.GS_COUNT());
    for (int k = 0; k < sb.GS_COUNT(); ++k) {
      EXPECT_NEAR(st.LatShift(k), sb.LatShift(k), 1e-6);
      EXPECT_NEAR(st.LonAccuracy(k), sb.LonAccuracy(k), 1e-6);
    }
  }
}

TEST(Ntv2, AccuraciesAreKeptOnlyWhenAsked) {
  const auto kept = LoadBytes(MakeGsb({{kParent}}), true, false);
  const auto skipped = LoadBytes(MakeGsb({{kParent}}), true, true);
  ASSERT_TRUE(kept && skipped);
  EXPECT_TRUE(kept->SubGrid(0).HasAccuracies());
  EXPECT_FLOAT_EQ(kept->SubGrid(0).LatAccuracy(3), 0.01f);
  EXPECT_FALSE(skipped->SubGrid(0).HasAccuracies());
  EXPECT_EQ(skipped->SubGrid(0).LatShift(3), kept->SubGrid(0).LatShift(3));
}

TEST(Ntv2, TextNodeLinesNeedFourValuesOnlyWhenAccuraciesAreKept) {
  std::string gsa = MakeGsa({{kParent}});
  // Cut the accuracies off the first node line.
  const std::size_t firstNode = gsa.find("GS_COUNT");
  const std::size_t lineStart = gsa.find('\n', firstNode) + 1;
  gsa.erase(lineStart + 32, 32);
  EXPECT_FALSE(LoadBytes(gsa, false, false));
  EXPECT_TRUE(LoadBytes(gsa, false, true));
}

TEST(Ntv2, TextHeaderCountsReadOnlyThreeDigits) {
  // Only "011" of "0110" is read, giving 11; "0010" gives 1. Written as
  // "0011", the count reads as 1 and the header no longer fits.
  std::string gsa = MakeGsa({{kParent}}, "%03d0");
  const auto f = LoadBytes(gsa, false);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->NUM_OREC(), 11);
  EXPECT_EQ(f->NUM_SREC(), 11);
  EXPECT_EQ(f->NUM_FILE(), 1);
  EXPECT_FALSE(LoadBytes(MakeGsa({{kParent}}, "%04d"), false));
}

TEST(Ntv2, TextCrLfLinesAreRead) {
  std::string gsa = MakeGsa({{kParent, kChild}});
  std::string crlf;
  for (char c : gsa) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const auto f = LoadBytes(crlf, false);
  ASSERT_TRUE(f);
  EXPECT_STREQ(f->SubGrid(1).SUB_NAME(), "CHILD   ");
}

TEST(Ntv2, BigEndianFileReadsLikeLittleEndian) {
  const FileSpec layout{{kParent, kChild}};
  const auto le = LoadBytes(MakeGsb(layout, false), true);
  const auto be = LoadBytes(MakeGsb(layout, true), true);
  ASSERT_TRUE(le);
  ASSERT_TRUE(be);
  EXPECT_FALSE(le->IsBigEndian());
  EXPECT_TRUE(be->IsBigEndian());
  EXPECT_EQ(be->NUM_FILE(), 2);
  EXPECT_EQ(be->MAJOR_F(), le->MAJOR_F());
  EXPECT_EQ(be->SubGrid(1).GS_COUNT(), le->SubGrid(1).GS_COUNT());
  double a, b, c, d;
  ASSERT_TRUE(le->ShiftForward(1650, 1700, a, b));
  ASSERT_TRUE(be->ShiftForward(1650, 1700, c, d));
  EXPECT_EQ(a, c);
  EXPECT_EQ(b, d);
}

// ---- files that do not fit ----

TEST(Ntv2, EveryTruncationIsInvalid) {
  const std::string gsb = MakeGsb({{kParent, kChild}});
  const std::string gsa = MakeGsa({{kParent, kChild}});
  // Every cut shorter than the data the header promises fails, whether it falls
  // in the overview, a sub-grid header or the nodes.
  for (std::size_t n = 0; n < gsb.size(); n += 4) {
    QUARN_NTV2_FILE f(nullptr, true);
    EXPECT_FALSE(f.LoadFromMemory(gsb.data(), n, false)) << n;
    EXPECT_FALSE(f.IsLoaded());
  }
  for (std::size_t n = 0; n + 1 < gsa.size(); n = gsa.find('\n', n + 1)) {
    QUARN_NTV2_FILE f(nullptr, false);
    EXPECT_FALSE(f.LoadFromMemory(gsa.data(), n, false)) << n;
  }
}

struct Corruption {
  std::string name;
  std::function<void(std::string&)> apply;
};
std::ostream& operator<<(std::ostream& os, const Corruption& c) { return os << c.name; }

// Overwrites the value of the first record with keyword `kw`.
void SetInt(std::string& gsb, const char* kw, std::int32_t v, std::size_t from = 0) {
  const std::size_t at = gsb.find(kw, from);
  ASSERT_NE(at, std::string::npos);
  std::memcpy(&gsb[at + 8], &v, 4);
}
void SetDouble(std::string& gsb, const char* kw, double v) {
  const std::size_t at = gsb.find(kw);
  ASSERT_NE(at, std::string::npos);
  std::memcpy(&gsb[at + 8], &v, 8);
}

class Ntv2Invalid : public ::testing::TestWithParam<Corruption> {};

TEST_P(Ntv2Invalid, LoadFailsAndNothingIsLoaded) {
  std::string gsb = MakeGsb({{kParent, kChild}});
  GetParam().apply(gsb);
  QUARN_NTV2_FILE f(nullptr, true);
  EXPECT_FALSE(f.LoadFromMemory(gsb.data(), gsb.size(), false));
  EXPECT_FALSE(f.IsLoaded());
  EXPECT_EQ(f.NUM_FILE(), 0);
  double a, b;
  EXPECT_FALSE(f.ShiftForward(600, 600, a, b));
  EXPECT_FALSE(f.ShiftInverse(600, 600, a, b));
}

INSTANTIATE_TEST_SUITE_P(
    Ntv2, Ntv2Invalid,
    ::testing::Values(
        Corruption{"FirstKeywordNotNumOrec", [](std::string& s) { s[0] = 'X'; }},
        Corruption{"UnknownOverviewKeyword", [](std::string& s) { s.replace(0x30, 8, "GS_TIPE "); }},
        Corruption{"UnknownSubGridKeyword",
                   [](std::string& s) { s.replace(s.find("CREATED "), 8, "CREATEDX"); }},
        Corruption{"NumOrecZero", [](std::string& s) { SetInt(s, "NUM_OREC", 0); }},
        Corruption{"NumOrecHuge", [](std::string& s) { SetInt(s, "NUM_OREC", 0x7fffffff); }},
        Corruption{"NumOrecNegative", [](std::string& s) { SetInt(s, "NUM_OREC", -11); }},
        Corruption{"NumSrecZero", [](std::string& s) { SetInt(s, "NUM_SREC", 0); }},
        Corruption{"NumSrecHuge", [](std::string& s) { SetInt(s, "NUM_SREC", 0x7fffffff); }},
        Corruption{"NumFileZero", [](std::string& s) { SetInt(s, "NUM_FILE", 0); }},
        Corruption{"NumFileBeyondData", [](std::string& s) { SetInt(s, "NUM_FILE", 3); }},
        Corruption{"NumFileHuge", [](std::string& s) { SetInt(s, "NUM_FILE", 0x7fffffff); }},
        Corruption{"NumFileNegative", [](std::string& s) { SetInt(s, "NUM_FILE", -1); }},
        Corruption{"GsCountBelowRowsTimesColumns", [](std::string& s) { SetInt(s, "GS_COUNT", 48); }},
        Corruption{"GsCountAboveRowsTimesColumns", [](std::string& s) { SetInt(s, "GS_COUNT", 50); }},
        Corruption{"GsCountHuge", [](std::string& s) { SetInt(s, "GS_COUNT", 0x7fffffff); }},
        Corruption{"GsCountNegative", [](std::string& s) { SetInt(s, "GS_COUNT", -49); }},
        Corruption{"SecondGsCountWrong",
                   [](std::string& s) { SetInt(s, "GS_COUNT", 24, s.find("GS_COUNT") + 8); }},
        Corruption{"LimitsSwapped", [](std::string& s) { SetDouble(s, "N_LAT   ", -3600); }},
        Corruption{"ZeroSpacing", [](std::string& s) { SetDouble(s, "LAT_INC ", 0); }},
        Corruption{"NegativeSpacing", [](std::string& s) { SetDouble(s, "LONG_INC", -600); }},
        Corruption{"TinySpacing", [](std::string& s) { SetDouble(s, "LONG_INC", 1e-300); }},
        Corruption{"NanLimit", [](std::string& s) { SetDouble(s, "W_LONG  ", NAN); }},
        Corruption{"InfiniteLimit", [](std::string& s) { SetDouble(s, "S_LAT   ", -INFINITY); }},
        Corruption{"MissingGsCount",
                   [](std::string& s) {
                     // NUM_SREC 10 drops GS_COUNT from the first header and
                     // misaligns everything after it.
                     SetInt(s, "NUM_SREC", 10);
                   }},
        Corruption{"NanShift",
                   [](std::string& s) {
                     const float nan = NAN;
                     std::memcpy(&s[s.find("GS_COUNT") + 16], &nan, 4);
                   }},
        Corruption{"ParentCycle",
                   [](std::string& s) { s.replace(s.find("PARENT  ") + 8, 8, "CHILD   "); }}),
    [](const auto& info) { return info.param.name; });

TEST(Ntv2, TextLineBeyondTheLimitIsInvalid) {
  std::string gsa = MakeGsa({{kParent}});
  gsa.insert(gsa.find("\nVERSION"), std::string(1100, ' '));
  EXPECT_FALSE(LoadBytes(gsa, false));
}

TEST(Ntv2, DatumKeywordsOnlyInBinaryForm) {
  std::string gsb = MakeGsb({{kParent}});
  gsb.replace(gsb.find("SYSTEM_F"), 8, "DATUM_F ");
  const auto f = LoadBytes(gsb, true);
  ASSERT_TRUE(f);
  EXPECT_STREQ(f->SYSTEM_F(), "FROM    ");
  std::string gsa = MakeGsa({{kParent}});
  gsa.replace(gsa.find("SYSTEM_F"), 8, "DATUM_F ");
  EXPECT_FALSE(LoadBytes(gsa, false));
}

TEST(Ntv2, ReloadAfterFailureStartsClean) {
  const std::string good = MakeGsb({{kParent}});
  const std::string bad = good.substr(0, good.size() - 1);
  QUARN_NTV2_FILE f(nullptr, true);
  ASSERT_TRUE(f.LoadFromMemory(good.data(), good.size(), false));
  EXPECT_FALSE(f.LoadFromMemory(bad.data(), bad.size(), false));
  EXPECT_FALSE(f.IsLoaded());
  double a, b;
  EXPECT_FALSE(f.ShiftForward(600, 600, a, b));
}

// ---- the run's interface ----

std::string WriteTemp(const std::string& name, const std::string& bytes) {
  const char* dir = std::getenv("QUARN_TEST_BINARY_DIR");
  const std::string path = std::string(dir ? dir : "/tmp") + "/" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

TEST(Ntv2Run, OpenReportsEachOutcome) {
  std::unique_ptr<QUARN_NTV2_FILE> grid;
  EXPECT_EQ(OpenNtv2Grid("/nonexistent/dir/x.gsb", true, false, grid),
            Ntv2OpenResult::kCannotOpen);
  EXPECT_FALSE(grid);
  const std::string gsb = MakeGsb({{kParent}});
  EXPECT_EQ(OpenNtv2Grid(WriteTemp("ntv2_bad.gsb", gsb.substr(0, 200)), true, false, grid),
            Ntv2OpenResult::kInvalid);
  EXPECT_FALSE(grid);
  EXPECT_EQ(OpenNtv2Grid(WriteTemp("ntv2_good.gsb", gsb), true, false, grid),
            Ntv2OpenResult::kLoaded);
  ASSERT_TRUE(grid);
  EXPECT_TRUE(grid->IsLoaded());
  EXPECT_EQ(OpenNtv2Grid(WriteTemp("ntv2_good.gsa", MakeGsa({{kParent}})), false, true, grid),
            Ntv2OpenResult::kLoaded);
  ASSERT_TRUE(grid);
  EXPECT_FALSE(grid->SubGrid(0).HasAccuracies());
}

TEST(Ntv2Run, DirectionComparesTheWholeSourceDatum) {
  const auto f = LoadBytes(MakeGsb({{kParent}}), true);
  ASSERT_TRUE(f);
  EXPECT_FALSE(Ntv2IsInverse(*f, "FROM    "));
  EXPECT_TRUE(Ntv2IsInverse(*f, "FROM    X"));  // longer never matches
  EXPECT_TRUE(Ntv2IsInverse(*f, "FROM"));       // the trailing blanks count
  EXPECT_TRUE(Ntv2IsInverse(*f, "TO      "));
}

TEST(Ntv2Run, ApplyShiftsInDegreesWithLongitudeEastPositive) {
  // A grid west of Greenwich: 0.1°..0.9° W is 360..3240 arc-seconds.
  const GridSpec g{"W", "NONE", 180000, 183600, 0, 3600, 600, 600, 2.0f};
  const auto f = LoadBytes(MakeGsb({{g}}), true);
  ASSERT_TRUE(f);
  double lat = 50.25, lon = -0.5;
  ASSERT_TRUE(ApplyNtv2Shift(*f, 3600, false, lat, lon));
  const double lonW = 1800, latS = 50.25 * 3600;
  EXPECT_NEAR(lat, (latS + g.LatShiftAt(lonW, latS)) / 3600, 1e-12);
  EXPECT_NEAR(lon, -(lonW + g.LonShiftAt(lonW, latS)) / 3600, 1e-12);
  // And back through the inverse direction.
  ASSERT_TRUE(ApplyNtv2Shift(*f, 3600, true, lat, lon));
  EXPECT_NEAR(lat, 50.25, 1e-10);
  EXPECT_NEAR(lon, -0.5, 1e-10);
}

// ---- real grids ----

struct RealGrid {
  std::string file;
  std::string systemF, systemT;
  double lonDeg, latDeg;        // a point inside, east positive
  double projLon, projLat;      // the same point shifted by PROJ 9 (cct +proj=hgridshift)
};
std::ostream& operator<<(std::ostream& os, const RealGrid& c) { return os << c.file; }

class Ntv2RealGrid : public ::testing::TestWithParam<RealGrid> {
 protected:
  void SetUp() override {
    path_ = "/usr/share/proj/" + GetParam().file;
    std::ifstream in(path_, std::ios::binary);
    if (!in) GTEST_SKIP() << path_ << " not installed (Debian package proj-data)";
    raw_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::unique_ptr<QUARN_NTV2_FILE> grid;
    ASSERT_EQ(OpenNtv2Grid(path_, true, false, grid), Ntv2OpenResult::kLoaded);
    grid_ = std::move(grid);
  }
  // Node k of the only sub-grid straight from the file's bytes.
  float RawShift(int k, int which) const {
    float v;
    std::memcpy(&v, raw_.data() + 11 * 16 * 2 + 16 * static_cast<std::size_t>(k) + 4 * which, 4);
    return v;
  }
  std::string path_;
  std::string raw_;
  std::unique_ptr<QUARN_NTV2_FILE> grid_;
};

TEST_P(Ntv2RealGrid, HeaderMatchesTheFile) {
  const RealGrid& c = GetParam();
  EXPECT_EQ(grid_->NUM_OREC(), 11);
  EXPECT_EQ(grid_->NUM_SREC(), 11);
  ASSERT_EQ(grid_->NUM_FILE(), 1);
  EXPECT_STREQ(grid_->GS_TYPE(), "SECONDS ");
  EXPECT_EQ(std::string(grid_->SYSTEM_F()), c.systemF);
  EXPECT_EQ(std::string(grid_->SYSTEM_T()), c.systemT);
  EXPECT_NEAR(grid_->MAJOR_T(), 6378137.0, 1e-3);  // every target here is on GRS80
  EXPECT_NEAR(grid_->MINOR_T(), 6356752.314, 1e-3);
  EXPECT_GT(grid_->MAJOR_F(), grid_->MINOR_F());
  const QUARN_NTV2_SUBGRID& s = grid_->SubGrid(0);
  EXPECT_STREQ(s.PARENT(), "NONE    ");
  EXPECT_EQ(static_cast<std::size_t>(s.GS_COUNT()) * 16 + 11 * 16 * 2, raw_.size() - 16)
      << "the file ends with one END record";
  EXPECT_EQ(s.Rows() * s.Columns(), s.GS_COUNT());
}

TEST_P(Ntv2RealGrid, NodesLimitsAndOutside) {
  const QUARN_NTV2_SUBGRID& s = grid_->SubGrid(0);
  const int cols = s.Columns();
  double dLon, dLat;
  // An interior node returns its stored shift.
  const int row = s.Rows() / 2, col = cols / 3, k = row * cols + col;
  ASSERT_TRUE(grid_->ShiftForward(s.E_LONG() + col * s.LONG_INC(), s.S_LAT() + row * s.LAT_INC(),
                                  dLon, dLat));
  EXPECT_EQ(dLat, RawShift(k, 0));
  EXPECT_EQ(dLon, RawShift(k, 1));
  // Western limit half-way between two rows: the last column only.
  const int last = cols - 1;
  ASSERT_TRUE(grid_->ShiftForward(s.W_LONG(), s.S_LAT() + (row + 0.5) * s.LAT_INC(), dLon, dLat));
  EXPECT_NEAR(dLat, 0.5 * (RawShift(row * cols + last, 0) + RawShift((row + 1) * cols + last, 0)),
              1e-6);
  // Northern limit a quarter of the way between two columns: the last row only.
  const int top = (s.Rows() - 1) * cols;
  ASSERT_TRUE(grid_->ShiftForward(s.E_LONG() + (col + 0.25) * s.LONG_INC(), s.N_LAT(), dLon, dLat));
  EXPECT_NEAR(dLon, 0.75 * RawShift(top + col, 1) + 0.25 * RawShift(top + col + 1, 1), 1e-6);
  // Just outside each limit.
  EXPECT_FALSE(grid_->ShiftForward(s.W_LONG() + 1e-6, s.S_LAT(), dLon, dLat));
  EXPECT_FALSE(grid_->ShiftForward(s.E_LONG() - 1e-6, s.S_LAT(), dLon, dLat));
  EXPECT_FALSE(grid_->ShiftForward(s.E_LONG(), s.N_LAT() + 1e-6, dLon, dLat));
  EXPECT_FALSE(grid_->ShiftForward(s.E_LONG(), s.S_LAT() - 1e-6, dLon, dLat));
}

TEST_P(Ntv2RealGrid, AgreesWithProjAndInvertsTheForward) {
  const RealGrid& c = GetParam();
  double lat = c.latDeg, lon = c.lonDeg;
  ASSERT_TRUE(ApplyNtv2Shift(*grid_, 3600, false, lat, lon));
  EXPECT_NEAR(lat, c.projLat, 1e-9);
  EXPECT_NEAR(lon, c.projLon, 1e-9);
  ASSERT_TRUE(ApplyNtv2Shift(*grid_, 3600, true, lat, lon));
  EXPECT_NEAR(lat, c.latDeg, 1e-10);
  EXPECT_NEAR(lon, c.lonDeg, 1e-10);
}

INSTANTIATE_TEST_SUITE_P(
    ProjData, Ntv2RealGrid,
    ::testing::Values(
        RealGrid{"BETA2007.gsb", "DHDN90  ", "ETRS89  ", 10.123456, 50.654321, 10.1222387183,
                 50.6531073345},
        // Brittany, west of Greenwich: a positive west longitude in the grid.
        RealGrid{"ntf_r93.gsb", "NTF     ", "RGF93   ", -4.49, 48.39, -4.4909698388, 48.3899172461},
        RealGrid{"nzgd2kgrid0005.gsb", "NZGD49  ", "NZGD2000", 174.76, -36.85, 174.7601916467,
                 -36.8481966907}),
    [](const auto& info) {
      std::string n = info.param.file.substr(0, info.param.file.find('.'));
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

}  // namespace
}  // namespace quarn
