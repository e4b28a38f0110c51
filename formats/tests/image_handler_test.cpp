#include "formats/myfile_geotiff_grid.h"
#include "formats/myfile_image_source.h"
#include "formats/myfile_image_target.h"

#include <Magick++.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>

#include "formats/bingrid_settings.h"
#include "formats/companion_files.h"
#include "formats/geotiff_keys.h"
#include "formats/tiff_rows.h"
#include "formats/world_file.h"
#include "geodesy/coord_types.h"
#include "testsupport/files.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;

std::string DataPath(const std::string& name) {
  return testing::SourceFile("formats/tests/data/" + name);
}

// --- Geo-reference of real files made by gdal_translate ------------------------

struct GeoCase {
  const char* file;
  bool isGeoTiff;
  bool hasNoData;
  double left, top, right, bottom;
};

class ImageGeoReference : public ::testing::TestWithParam<GeoCase> {};

TEST_P(ImageGeoReference, FromTagsOrWorldFile) {
  const GeoCase& c = GetParam();
  MyFileImageSource image(DataPath(c.file));
  ASSERT_TRUE(image.IsValid());
  const ImagePlacement& p = image.Placement();
  EXPECT_EQ(p.width, 4);
  EXPECT_EQ(p.height, 3);
  EXPECT_EQ(image.GetPointCount(), 3);
  EXPECT_EQ(p.isGeoTiff, c.isGeoTiff);
  EXPECT_EQ(p.hasNoData, c.hasNoData);
  if (c.hasNoData) {
    EXPECT_EQ(p.noData, -9999);
  }
  // The tag's pixel scale is positive; rows still run south.
  EXPECT_EQ(p.pixelSizeY, -10);
  Extent e;
  ASSERT_TRUE(image.GetBoundingBox(e, nullptr));
  EXPECT_DOUBLE_EQ(e.minFirst, c.left);
  EXPECT_DOUBLE_EQ(e.maxSecond, c.top);
  EXPECT_DOUBLE_EQ(e.maxFirst, c.right);
  EXPECT_DOUBLE_EQ(e.minSecond, c.bottom);
  double a[2], b[2];
  EXPECT_FALSE(image.GetFirstCoordinates(a, b));
  // A target fills with the no-data value (-9999 within 0..255), else the colour given.
  const ImageColour fill = ImageTargetBackground({10, 20, 30}, image);
  EXPECT_EQ(fill.red, c.hasNoData ? 0 : 10);
  EXPECT_EQ(fill.blue, c.hasNoData ? 0 : 30);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ImageGeoReference,
    ::testing::Values(GeoCase{"geotiff_nodata.tif", true, true, 500000, 5300030, 500040, 5300000},
                      GeoCase{"geotiff_plain.tif", true, false, 500000, 5300030, 500040, 5300000},
                      GeoCase{"geotiff_bigendian.tif", true, true, 500000, 5300030, 500040,
                              5300000},
                      GeoCase{"geotiff_rgb.tif", true, false, 500000, 5300030, 500040, 5300000},
                      // the same raster with a world file, which places the first pixel's centre
                      GeoCase{"world.png", false, false, 500000, 5300030, 500040, 5300000}));

TEST(ImageGeoReference, ScanForTheGridDialog) {
  const struct {
    const char* file;
    bool isGeoTiff, bigEndian;
    int depth;
  } cases[] = {{"geotiff_nodata.tif", true, false, 16},
               {"geotiff_bigendian.tif", true, true, 16},
               {"geotiff_float32.tif", true, false, 32},
               {"world.png", false, false, 8}};
  for (const auto& c : cases) {
    GeoTiffScan scan;
    ASSERT_TRUE(ScanGeoTiff(DataPath(c.file), scan)) << c.file;
    EXPECT_EQ(scan.isGeoTiff, c.isGeoTiff) << c.file;
    EXPECT_EQ(scan.bigEndian, c.bigEndian) << c.file;
    EXPECT_EQ(scan.depth, c.depth) << c.file;
    EXPECT_EQ(MakeBinGridForm(kGridGeoTiff, DataPath(c.file), &scan).notGeoTiff, !c.isGeoTiff);
  }
  GeoTiffScan scan;
  EXPECT_FALSE(ScanGeoTiff(DataPath("world.pgw"), scan));
}

TEST(ImageFormat, ByExtensionOrFilter) {
  EXPECT_EQ(ImageFormatFromPath("/a/b.TIF"), kImageTiff);
  EXPECT_EQ(ImageFormatFromPath("b.jpg"), kImageJpeg);
  EXPECT_EQ(ImageFormatFromPath("b.Png"), kImagePng);
  EXPECT_EQ(ImageFormatFromPath("b.bmp"), kImageBmp);
  EXPECT_EQ(ImageFormatFromPath("b.jpeg"), -1);
  EXPECT_EQ(ImageFormatFromPath("dir.tif/b"), -1);
  EXPECT_EQ(ImageFormatForSelection(0, "b.gif"), -1);
  EXPECT_EQ(ImageFormatForSelection(0, "b.png"), kImagePng);
  EXPECT_EQ(ImageFormatForSelection(2, "b.gif"), kImageJpeg);
}

// --- GeoTIFF grids ------------------------------------------------------------

struct Kept {
  double x, y, value;
  bool operator==(const Kept& o) const { return x == o.x && y == o.y && value == o.value; }
};
std::ostream& operator<<(std::ostream& os, const Kept& k) {
  return os << "(" << k.x << ", " << k.y << ", " << k.value << ")";
}

std::vector<Kept> GridRow(MyFileGeoTiffGrid& image, int row) {
  PointBlock block;
  EXPECT_TRUE(image.ReadPoint(row, block, true));
  std::vector<Kept> kept;
  for (int i = 0; i < block.count; ++i) {
    kept.push_back({block.coords[2 * i], block.coords[2 * i + 1], block.values[i]});
  }
  return kept;
}

TEST(GeoTiffGrid, SignedValuesWithoutNoDataCells) {
  for (const char* file : {"geotiff_nodata.tif", "geotiff_bigendian.tif"}) {
    const std::string path = DataPath(file);
    GeoTiffScan scan;
    ASSERT_TRUE(ScanGeoTiff(path, scan));
    BinGridSettings s;
    ASSERT_TRUE(AcceptBinGridForm(MakeBinGridForm(kGridGeoTiff, path, &scan), s));
    EXPECT_EQ(s.value, -9999);
    MyFileGeoTiffGrid image(path, s);
    ASSERT_TRUE(image.IsValid());
    EXPECT_EQ(GridRow(image, 0),
              (std::vector<Kept>{{500005, 5300025, 1}, {500015, 5300025, 2}, {500025, 5300025, 3}}))
        << file;
    EXPECT_EQ(GridRow(image, 1),
              (std::vector<Kept>{{500005, 5300015, 5}, {500025, 5300015, 7}, {500035, 5300015, 8}}))
        << file;

    // Only -9999, clipped to the right half.
    s.evaluation = kGridEvalThisValue;
    s.clip = true;
    s.clipLeft = 500020;
    s.clipRight = 1e9;
    s.clipBottom = -1e9;
    s.clipTop = 1e9;
    image.SetSettings(s);
    EXPECT_EQ(GridRow(image, 0), (std::vector<Kept>{{500035, 5300025, -9999}})) << file;
    EXPECT_TRUE(GridRow(image, 1).empty()) << file;
  }
}

// The values of other sample types and layouts as written (signed, float,
// wider than 16 bits), not as the image library's colours of them.
TEST(GeoTiffGrid, SampleTypesKeepTheirValues) {
  const struct {
    const char* file;
    int format;
    const char* value;  // the no-data text the dialog shows
    std::vector<double> row0, row1;
  } cases[] = {
      {"geotiff_float32.tif", kSampleFloat, "-9999.5", {1.5, -2.25, 3.125}, {0.005f, -7.75, 8}},
      {"geotiff_int32_tiled.tif", kSampleSigned, "-9999", {-100000, 70000, 3}, {5, -32769, 8}},
      {"geotiff_uint16_planar.tif", kSampleUnsigned, "65535", {40000, 1, 65534}, {0, 7, 8}},
  };
  for (const auto& c : cases) {
    const std::string path = DataPath(c.file);
    GeoTiffScan scan;
    ASSERT_TRUE(ScanGeoTiff(path, scan)) << c.file;
    EXPECT_EQ(scan.sampleFormat, c.format) << c.file;
    const BinGridForm form = MakeBinGridForm(kGridGeoTiff, path, &scan);
    EXPECT_EQ(form.value, c.value) << c.file;
    BinGridSettings s;
    ASSERT_TRUE(AcceptBinGridForm(form, s)) << c.file;
    MyFileGeoTiffGrid grid(path, s);
    ASSERT_TRUE(grid.IsValid()) << c.file;
    const std::vector<double>* want[2] = {&c.row0, &c.row1};
    for (int r = 0; r < 2; ++r) {
      std::vector<double> values;
      for (const Kept& k : GridRow(grid, r)) values.push_back(k.value);
      EXPECT_EQ(values, *want[r]) << c.file << " row " << r;
    }
  }
}

TEST(GeoTiffGrid, ColourFilterAndIgnore) {
  // geotiff_rgb.tif holds grey levels (r = g = b); row 0 is 240, 240, 240, 0.
  const std::string path = DataPath("geotiff_rgb.tif");
  BinGridSettings s;
  s.preset = kGridGeoTiff;
  s.evaluation = kGridEvalFilter;
  s.channelR = s.channelG = s.channelB = 235;
  s.accuracyR = s.accuracyG = s.accuracyB = 5;
  MyFileGeoTiffGrid image(path, s);
  ASSERT_TRUE(image.IsValid());
  const double grey = 240.0 * 65536 + 240 * 256 + 240;
  EXPECT_EQ(GridRow(image, 0),
            (std::vector<Kept>{
                {500005, 5300025, grey}, {500015, 5300025, grey}, {500025, 5300025, grey}}));
  s.evaluation = kGridEvalIgnore;
  image.SetSettings(s);
  EXPECT_EQ(GridRow(image, 0), (std::vector<Kept>{{500035, 5300025, 0}}));
  // 8-bit samples keep their stored values: 240 is the no-data value here.
  s.evaluation = kGridEvalNoData;
  s.value = 240;
  image.SetSettings(s);
  EXPECT_EQ(GridRow(image, 0), (std::vector<Kept>{{500035, 5300025, 0}}));
  s.evaluation = kGridEvalThisValue;
  image.SetSettings(s);
  EXPECT_EQ(GridRow(image, 0).size(), 3u);
  EXPECT_EQ(GridRow(image, 0)[0].value, 240);
}

// --- Warping --------------------------------------------------------------------

class ImageWarpTest : public ::testing::Test {
 protected:
  void SetUp() override { InitImageLibrary(); }

  // A w x h PNG whose every pixel has its own colour, placed by a world file
  // with 2 m pixels and its first pixel at (1000, 5000).
  std::string MakeSource(int w, int h) {
    Magick::Image img(Magick::Geometry(w, h), Magick::ColorRGB(0, 0, 0));
    img.modifyImage();
    Magick::PixelPacket* p = img.getPixels(0, 0, w, h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        p[y * w + x].red = static_cast<Magick::Quantum>(x * 257);
        p[y * w + x].green = static_cast<Magick::Quantum>(y * 257);
        p[y * w + x].blue = static_cast<Magick::Quantum>(((x * 7 + y) % 256) * 257);
      }
    }
    img.syncPixels();
    const std::string path = (dir_ / "src.png").string();
    img.write(path);
    WorldFile wf;
    wf.pixelSizeX = 2;
    wf.pixelSizeY = -2;
    wf.left = 1000;
    wf.top = 5000;
    EXPECT_TRUE(WriteWorldFile(WorldFilePath(path), wf));
    return path;
  }

  // Runs the steps as the driver does, with `f` as the transformation.
  static bool Warp(MyFileImageSource& source, MyFileImageTarget& target,
                   const std::function<void(double&, double&)>& f) {
    return WarpRows(source, target, f) && target.CommitTarget();
  }
  // The same, short of putting the target in place.
  static bool WarpRows(MyFileImageSource& source, MyFileImageTarget& target,
                       const std::function<void(double&, double&)>& f) {
    if (!source.IsValid() || !target.OpenTarget(source, nullptr)) return false;
    PointBlock block;
    // The target is sized from the transformed outline first.
    if (!source.ReadOutline(block)) return false;
    for (int i = 0; i < block.count; ++i) f(block.coords[2 * i], block.coords[2 * i + 1]);
    if (target.SizeFromOutline(source, block) != StepWrite::kOk) return false;
    for (int step = 0; step < source.GetPointCount(); ++step) {
      if (!source.ReadPoint(step, block, true)) return false;
      EXPECT_FALSE(block.HasValues());
      for (int i = 0; i < block.count; ++i) f(block.coords[2 * i], block.coords[2 * i + 1]);
      if (!target.WriteRow(source, step, block)) return false;
    }
    return true;
  }

  testing::TempFolder dir_;
};

TEST_F(ImageWarpTest, OutlineThenRows) {
  MyFileImageSource source(MakeSource(4, 3));
  ASSERT_TRUE(source.IsValid());
  PointBlock b;
  ASSERT_TRUE(source.ReadOutline(b));
  ASSERT_EQ(b.count, 2 * 4 + 2 * 3 - 4);
  // The outer edges, half a pixel beyond the centres the world file gives.
  const std::vector<double> outline = {999,  5001, 1001, 5001, 1003, 5001,  // top
                                       1007, 5001, 1007, 4999, 1007, 4997,  // right
                                       1003, 4995, 1005, 4995,              // bottom
                                       999,  4995, 999,  4997};             // left
  EXPECT_EQ(b.coords, outline);
  ASSERT_TRUE(source.ReadPoint(0, b, true));
  EXPECT_EQ(b.coords, (std::vector<double>{1000, 5000, 1002, 5000, 1004, 5000, 1006, 5000}));
  ASSERT_TRUE(source.ReadPoint(2, b, true));
  EXPECT_EQ(b.coords, (std::vector<double>{1000, 4996, 1002, 4996, 1004, 4996, 1006, 4996}));
  EXPECT_FALSE(source.ReadPoint(3, b, true));
}

TEST_F(ImageWarpTest, TranslationKeepsEveryPixel) {
  const std::string src = MakeSource(100, 50);
  const std::string dst = (dir_ / "out.tif").string();
  MyFileImageSource source(src);
  MyFileImageTarget target(dst);
  ASSERT_TRUE(Warp(source, target, [](double& x, double& y) {
    x += 12345.6;
    y -= 789.1;
  }));
  target.Close(true);
  Magick::Image in(src), out(dst);
  ASSERT_EQ(out.columns(), 100u);
  ASSERT_EQ(out.rows(), 50u);
  const Magick::PixelPacket* a = in.getConstPixels(0, 0, 100, 50);
  const Magick::PixelPacket* b = out.getConstPixels(0, 0, 100, 50);
  int differing = 0;
  for (int i = 0; i < 100 * 50; ++i) {
    differing += a[i].red != b[i].red || a[i].green != b[i].green || a[i].blue != b[i].blue;
  }
  EXPECT_EQ(differing, 0);
  WorldFile w;
  ASSERT_TRUE(ReadWorldFile(WorldFilePath(dst), w));
  EXPECT_NEAR(w.pixelSizeX, 2, 1e-9);
  EXPECT_NEAR(w.pixelSizeY, -2, 1e-9);
  EXPECT_NEAR(w.left, 1000 + 12345.6, 1e-6);
  EXPECT_NEAR(w.top, 5000 - 789.1, 1e-6);
}

TEST_F(ImageWarpTest, ScaledSizesAndJpegWorldFile) {
  const struct {
    double sx, sy;
    unsigned width, height;
  } cases[] = {{2, 1, 100, 25}, {1, 2, 50, 50}, {0.5, 0.5, 100, 50}};
  const std::string src = MakeSource(100, 50);
  for (const auto& c : cases) {
    const std::string dst = (dir_ / "out.jpeg").string();
    MyFileImageSource source(src);
    MyFileImageTarget target(dst);
    ASSERT_TRUE(Warp(source, target, [&](double& x, double& y) {
      x *= c.sx;
      y *= c.sy;
    }));
    target.Close(true);
    Magick::Image out;
    out.ping(dst);
    EXPECT_EQ(out.columns(), c.width) << c.sx << " " << c.sy;
    EXPECT_EQ(out.rows(), c.height) << c.sx << " " << c.sy;
    EXPECT_EQ(out.magick(), "JPEG");
    EXPECT_TRUE(fs::exists(dir_ / "out.jgw"));
  }
}

TEST_F(ImageWarpTest, BackgroundFillsWhatNoPixelReaches) {
  const std::string src = MakeSource(20, 20);
  const std::string dst = (dir_ / "rot.png").string();
  MyFileImageSource source(src);
  const ImageColour blue{0, 0, 255};
  MyFileImageTarget target(dst, blue);
  // 45 degrees about the first pixel: the corners of the square target stay empty.
  ASSERT_TRUE(Warp(source, target, [](double& x, double& y) {
    const double dx = x - 1000, dy = y - 5000, k = std::sqrt(0.5);
    x = 1000 + k * (dx - dy);
    y = 5000 + k * (dx + dy);
  }));
  target.Close(true);
  Magick::Image out(dst);
  const Magick::ColorRGB corner = out.pixelColor(0, 0);
  EXPECT_EQ(corner.red(), 0);
  EXPECT_EQ(corner.blue(), 1);
}

// An 8-bit image stays 8-bit, a grey one grey, a paletted one paletted, and a
// BMP carries the header GDAL reads; signed and float samples are no image to warp.
TEST_F(ImageWarpTest, TargetKeepsDepthAndPaletteAndWritesReadableBmp) {
  const auto shift = [](double& x, double& y) {
    x += 100;
    y += 100;
  };
  // The colour model follows the source, not the pixels: geotiff_rgb.tif
  // is a colour image holding only grey levels.
  const struct {
    const char* source;
    MagickCore::ColorspaceType space;
  } models[] = {{"geotiff_rgb.tif", MagickCore::sRGBColorspace},
                {"geotiff_byte_nodata.tif", MagickCore::GRAYColorspace}};
  for (const auto& m : models) {
    MyFileImageSource source(DataPath(m.source));
    const std::string dst = (dir_ / "model.tif").string();
    MyFileImageTarget target(dst);
    ASSERT_TRUE(Warp(source, target, shift)) << m.source;
    Magick::Image out;
    out.quiet(true);  // the no-data and GeoTIFF tags are unknown to the library
    out.ping(dst);
    EXPECT_EQ(out.depth(), 8u) << m.source;
    EXPECT_EQ(out.colorSpace(), m.space) << m.source;
  }
  {
    // Four colours in a colour map.
    Magick::Image map(Magick::Geometry(4, 2), Magick::ColorRGB(1, 0, 0));
    map.modifyImage();
    map.classType(MagickCore::DirectClass);
    Magick::PixelPacket* p = map.getPixels(0, 0, 4, 2);
    p[1] = Magick::Color(Magick::ColorRGB(0, 1, 0));
    p[6] = Magick::Color(Magick::ColorRGB(0, 0, 1));
    map.syncPixels();
    map.type(Magick::PaletteType);
    const std::string src = (dir_ / "map.png").string();
    map.write("PNG8:" + src);
    WorldFile wf;
    wf.pixelSizeX = 1;
    wf.pixelSizeY = -1;
    wf.left = 1000;
    wf.top = 5000;
    ASSERT_TRUE(WriteWorldFile(WorldFilePath(src), wf));
    MyFileImageSource source(src);
    const std::string dst = (dir_ / "map_out.png").string();
    MyFileImageTarget target(dst);
    ASSERT_TRUE(Warp(source, target, shift));
    Magick::Image out(dst);
    EXPECT_EQ(out.classType(), MagickCore::PseudoClass);
    // Read through the pixels: a colour-mapped image answers pixelColor wrongly.
    const Magick::PixelPacket* px = out.getConstPixels(0, 0, 4, 2);
    const Magick::Quantum full = Magick::Color(Magick::ColorRGB(1, 1, 1)).redQuantum();
    EXPECT_EQ(px[0].red, full);
    EXPECT_EQ(px[1].red, 0);
    EXPECT_EQ(px[1].green, full);
    EXPECT_EQ(px[6].blue, full);

    const std::string bmp = (dir_ / "map_out.bmp").string();
    MyFileImageSource again(src);
    MyFileImageTarget bmpTarget(bmp);
    ASSERT_TRUE(Warp(again, bmpTarget, shift));
    // The version 3 header: 40 bytes from offset 14.
    std::ifstream f(bmp, std::ios::binary);
    unsigned char header[18] = {};
    f.read(reinterpret_cast<char*>(header), sizeof header);
    EXPECT_EQ(header[14] | header[15] << 8 | header[16] << 16 | header[17] << 24, 40);
  }
  for (const char* grid : {"geotiff_float32.tif", "geotiff_nodata.tif"}) {
    MyFileImageSource source(DataPath(grid));
    MyFileImageTarget target((dir_ / "grid.tif").string());
    ASSERT_TRUE(source.IsValid()) << grid;
    EXPECT_FALSE(target.OpenTarget(source, nullptr)) << grid;
  }
}

// A target that cannot be written is found before the warp, and says why.
TEST_F(ImageWarpTest, UnwritableTargetIsRefusedBeforeTheWarp) {
  const std::string src = MakeSource(4, 3);
  fs::create_directory(dir_ / "taken.pgw");
  const struct {
    std::string target, named, reason;
  } cases[] = {
      {(dir_ / "missing" / "out.png").string(), (dir_ / "missing" / "out.png").string(),
       "No such file or directory"},
      {(dir_ / "taken.png").string(), (dir_ / "taken.pgw").string(), "Is a directory"},
      {dir_.Path(), dir_.Path(), "Is a directory"},
  };
  for (const auto& c : cases) {
    MyFileImageSource source(src);
    MyFileImageTarget target(c.target);
    EXPECT_FALSE(target.OpenTarget(source, nullptr)) << c.target;
    EXPECT_EQ(target.FailureReason(), c.named + ": " + c.reason);
  }
}

// No file of the source is written over: its image, world file, or the
// .prj beside it that another image of the same name would write.
TEST_F(ImageWarpTest, SourceFilesAreNotWrittenOver) {
  const std::string src = MakeSource(4, 3);
  ASSERT_TRUE(testing::WriteFile(dir_.File("src.prj"), "source system"));
  const struct {
    const char* target;
    const char* named;  // empty: the target may be written
  } cases[] = {{"src.png", "src.png"}, {"src.jpg", "src.prj"}, {"src.tif", ""}};
  for (const auto& c : cases) {
    MyFileImageSource source(src);
    MyFileImageTarget target(dir_.File(c.target));
    EXPECT_EQ(target.OpenTarget(source, nullptr), *c.named == 0) << c.target;
    EXPECT_EQ(target.FailureReason(),
              *c.named ? dir_.File(c.named) + ": " + kOverwritesSource : std::string());
  }
  EXPECT_EQ(testing::ReadFile(dir_.File("src.prj")), "source system");
}

// The image and its world file go in place together: when the world file
// cannot, the image of an earlier run stays as it was.
TEST_F(ImageWarpTest, FailedCommitKeepsTheEarlierImage) {
  const std::string src = MakeSource(4, 3);
  const std::string dst = (dir_ / "out.png").string();
  std::ofstream(dst) << "earlier image";
  MyFileImageSource source(src);
  MyFileImageTarget target(dst);
  ASSERT_TRUE(WarpRows(source, target, [](double&, double&) {}));
  // The world file's place is taken while the warp ran.
  fs::create_directory(dir_ / "out.pgw");
  EXPECT_FALSE(target.CommitTarget());
  EXPECT_EQ(target.FailureReason(), (dir_ / "out.pgw").string() + ": Is a directory");
  target.Close(false);
  EXPECT_EQ(testing::ReadFile(dst), "earlier image");
}

// A target carries its system: GeoKeys and tags that place it inside a
// GeoTIFF, a .prj and GDAL's .aux.xml beside other images; companions of
// an earlier run that this one does not write go with the commit, and all
// of them go when the run is taken back.
TEST_F(ImageWarpTest, TargetsCarryTheirSystem) {
  const std::string src = MakeSource(10, 5);
  GeoKeySystem utm;
  utm.type = kTransverseMercator;
  utm.code = 32632;
  utm.name = "WGS 84 / UTM zone 32N";
  const std::string prj = "PROJCS[\"WGS_84_/_UTM_zone_32N\",GEOGCS[\"GCS_WGS_84\"]]";
  const struct {
    const char* name;
    std::string prj;
    GeoKeySystem keys;
    std::vector<std::string> files;  // beside src.png and src.pgw
    std::string pam;                 // the .aux.xml's SRS
    bool lacksSystem;
  } cases[] = {
      {"out.tif", prj, utm, {"out.tfw", "out.tif"}, "", false},
      {"out.png",
       prj,
       utm,
       {"out.pgw", "out.png", "out.png.aux.xml", "out.prj"},
       "PROJCS[\"WGS_84_/_UTM_zone_32N\",GEOGCS[\"GCS_WGS_84\"],AUTHORITY[\"EPSG\",\"32632\"]]",
       false},
      // Hungarian EOV: a code without WKT.
      {"out.jpg",
       "",
       GeoKeySystem{2, 23700, "HD72 / EOV"},
       {"out.jgw", "out.jpg", "out.jpg.aux.xml"},
       "EPSG:23700",
       false},
      {"out.bmp", "", GeoKeySystem{}, {"out.bmp", "out.bpw"}, "", true},
      {"none.tif", "", GeoKeySystem{}, {"none.tfw", "none.tif"}, "", true},
      // Keys cannot hold every system WKT can.
      {"wkt.tif", prj, GeoKeySystem{kSwiss}, {"wkt.tfw", "wkt.tif", "wkt.tif.aux.xml"}, prj, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dst = dir_.File(c.name);
    // Left by an earlier run: they would name another system.
    ASSERT_TRUE(testing::WriteFile(dst + ".aux.xml", "stale"));
    if (!HasExtension(dst, ".tif")) {
      ASSERT_TRUE(testing::WriteFile(ImagePrjPath(dst), "stale"));
    }
    MyFileImageSource source(src);
    MyFileImageTarget target(dst);
    target.SetCompanionPrj(c.prj);
    target.SetGeoKeys(c.keys);
    EXPECT_EQ(target.LacksSystem(), c.lacksSystem);
    ASSERT_TRUE(Warp(source, target, [](double& x, double& y) {
      x += 100;
      y += 50;
    }));
    std::vector<std::string> expected = c.files;
    expected.insert(expected.end(), {"src.pgw", "src.png"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir_.Files(), expected);
    if (!c.pam.empty()) {
      ImageMetadata system;
      system.srs = c.pam;
      EXPECT_EQ(testing::ReadFile(dst + ".aux.xml"), AuxXmlText(system));
      if (!HasExtension(dst, ".tif")) {
        EXPECT_EQ(testing::ReadFile(ImagePrjPath(dst)), c.prj);
      }
    }
    // GeoTIFF tags tie the outer corner of the first pixel: the same
    // placement as the world file's centre.
    ImagePlacement placed;
    ASSERT_TRUE(ReadImagePlacement(dst, placed));
    EXPECT_EQ(placed.isGeoTiff, HasExtension(dst, ".tif"));
    EXPECT_NEAR(placed.left, 1099, 1e-9);
    EXPECT_NEAR(placed.top, 5051, 1e-9);
    EXPECT_NEAR(placed.pixelSizeX, 2, 1e-12);
    EXPECT_NEAR(placed.pixelSizeY, -2, 1e-12);
    target.Close(false);
    EXPECT_EQ(dir_.Files(), (std::vector<std::string>{"src.pgw", "src.png"}));
  }
}

// The keys as libtiff reads them back from a written GeoTIFF.
TEST_F(ImageWarpTest, GeoTiffHoldsTheKeysGiven) {
  GeoKeySystem parts;
  parts.type = kLCC2SP;
  parts.name = "Mine | yours";
  parts.geographicName = "Bessel";
  parts.semiMajorM = 6377397.155;
  parts.inverseFlattening = 299.1528128;
  parts.parameters = {400000, 400000, 47.5, 13.33, 49, 46};
  const std::string dst = dir_.File("out.tif");
  MyFileImageSource source(MakeSource(4, 3));
  MyFileImageTarget target(dst);
  target.SetGeoKeys(parts);
  ASSERT_TRUE(Warp(source, target, [](double&, double&) {}));
  const GeoKeyTags expected = GeoKeyTagsOf(parts);
  QuietTiff quiet;  // the image library's handlers serve its own reads only
  TIFF* t = TIFFOpen(dst.c_str(), "r");
  ASSERT_NE(t, nullptr);
  const auto values = [&](uint32_t tag, auto* type) {
    uint32_t n = 0;
    void* p = nullptr;
    using T = std::remove_pointer_t<decltype(type)>;
    const TIFFField* f = TIFFFindField(t, tag, TIFF_ANY);
    if (f && TIFFFieldReadCount(f) == TIFF_VARIABLE2) {
      TIFFGetField(t, tag, &n, &p);
    } else {
      uint16_t n16 = 0;
      TIFFGetField(t, tag, &n16, &p);
      n = n16;
    }
    return p ? std::vector<T>(static_cast<T*>(p), static_cast<T*>(p) + n) : std::vector<T>();
  };
  EXPECT_EQ(values(kTagGeoKeyDirectory, static_cast<uint16_t*>(nullptr)), expected.directory);
  EXPECT_EQ(values(kTagGeoDoubleParams, static_cast<double*>(nullptr)), expected.doubles);
  const std::vector<char> ascii = values(kTagGeoAsciiParams, static_cast<char*>(nullptr));
  // '|' ends an entry: a name keeps the rest of its text.
  EXPECT_EQ(std::string(ascii.begin(), ascii.end()).c_str(), expected.ascii);
  EXPECT_EQ(expected.ascii.rfind("Mine / yours|", 0), 0u);
  TIFFClose(t);
}

// A TIFF of unsigned 8 or 16-bit samples that the warp copies sample for
// sample, in the layouts GIS programs write: the pixels come out as the image
// library's route gives them (a PNG of the same warp), with the source's
// sample type, bands and compression.
struct CopiedTiff {
  const char* name;
  uint16_t bits, bands, photometric;
  std::vector<uint16_t> extra;
  bool planar, tiled;
  uint16_t compression, predictor;
  std::optional<double> noData;
};

// Writes `c` as a w x h GeoTIFF whose first pixel's outer corner is at
// (999, 5001), 2 m pixels, every sample its own value.
std::string WriteCopiedTiff(const std::string& path, const CopiedTiff& c, int w, int h) {
  {
    QuietTiff quiet;
    TIFF* t = TIFFOpen(path.c_str(), "w");
    EXPECT_NE(t, nullptr);
    if (!t) return path;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, c.bits);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, c.bands);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, c.photometric);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, c.planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, c.compression);
    if (c.predictor != PREDICTOR_NONE) TIFFSetField(t, TIFFTAG_PREDICTOR, c.predictor);
    if (!c.extra.empty()) TIFFSetField(t, TIFFTAG_EXTRASAMPLES, c.extra.size(), c.extra.data());
    const int block = 16;
    if (c.tiled) {
      TIFFSetField(t, TIFFTAG_TILEWIDTH, block);
      TIFFSetField(t, TIFFTAG_TILELENGTH, block);
    } else {
      TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 7);
    }
    const int across = c.tiled ? (w + block - 1) / block * block : w;
    const int down = c.tiled ? (h + block - 1) / block * block : h;
    const int bytes = c.bits / 8;
    const auto sample = [&](int x, int y, int b) {
      const int v = (x * 37 + y * 11 + b * 101) % 256;
      return c.bits == 8 ? v : v * 257 - (x + y) % 3;
    };
    // Whole planes (or interleaved pixels), cut into strips or tiles.
    for (int plane = 0; plane < (c.planar ? c.bands : 1); ++plane) {
      const int perPixel = c.planar ? 1 : c.bands;
      std::vector<unsigned char> image(static_cast<std::size_t>(across) * down * perPixel * bytes);
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          for (int k = 0; k < perPixel; ++k) {
            const int v = sample(x, y, c.planar ? plane : k);
            const std::size_t at =
                ((static_cast<std::size_t>(y) * across + x) * perPixel + k) * bytes;
            if (bytes == 1) {
              image[at] = static_cast<unsigned char>(v);
            } else {
              const auto v16 = static_cast<uint16_t>(v);
              std::memcpy(&image[at], &v16, 2);
            }
          }
        }
      }
      const std::size_t rowBytes = static_cast<std::size_t>(across) * perPixel * bytes;
      if (!c.tiled) {
        for (int y = 0, s = 0; y < h; y += 7, ++s) {
          const int rows = std::min(7, h - y);
          TIFFWriteEncodedStrip(t, TIFFComputeStrip(t, y, plane), &image[y * rowBytes],
                                rows * rowBytes);
        }
      } else {
        std::vector<unsigned char> tile(static_cast<std::size_t>(block) * block * perPixel * bytes);
        const std::size_t tileRow = static_cast<std::size_t>(block) * perPixel * bytes;
        for (int ty = 0; ty < down; ty += block) {
          for (int tx = 0; tx < across; tx += block) {
            for (int r = 0; r < block; ++r) {
              std::memcpy(&tile[r * tileRow], &image[(ty + r) * rowBytes + tx * perPixel * bytes],
                          tileRow);
            }
            TIFFWriteEncodedTile(t, TIFFComputeTile(t, tx, ty, 0, plane), tile.data(), tile.size());
          }
        }
      }
    }
    TIFFClose(t);
  }
  ImagePlacement corner;
  corner.left = 999;
  corner.top = 5001;
  corner.pixelSizeX = 2;
  corner.pixelSizeY = -2;
  EXPECT_TRUE(AddGeoTiffTags(path, corner, GeoKeySystem{}, c.noData));
  return path;
}

void Turn(double degrees, double& x, double& y) {
  const double a = degrees * M_PI / 180.0, dx = x - 1000, dy = y - 5000;
  x = 1000 + std::cos(a) * dx - std::sin(a) * dy;
  y = 5000 + std::sin(a) * dx + std::cos(a) * dy;
}

// Pixels of two images that differ in a colour (or in alpha): -1 when their
// sizes differ.
int DifferingPixels(const std::string& first, const std::string& second, bool alpha) {
  Magick::Image a, b;
  a.quiet(true);  // the no-data and GeoTIFF tags are unknown to the library
  b.quiet(true);
  a.read(first);
  b.read(second);
  if (a.columns() != b.columns() || a.rows() != b.rows()) return -1;
  const std::size_t n = a.columns() * a.rows();
  const Magick::PixelPacket* pa = a.getConstPixels(0, 0, a.columns(), a.rows());
  const Magick::PixelPacket* pb = b.getConstPixels(0, 0, b.columns(), b.rows());
  int differing = 0;
  for (std::size_t i = 0; i < n; ++i) {
    differing += pa[i].red != pb[i].red || pa[i].green != pb[i].green || pa[i].blue != pb[i].blue ||
                 (alpha && pa[i].opacity != pb[i].opacity);
  }
  return differing;
}

TEST_F(ImageWarpTest, TiffTargetCopiesTheSamplesTheLibraryRouteGives) {
  const CopiedTiff layouts[] = {
      {"rgb", 8, 3, PHOTOMETRIC_RGB, {}, false, false, COMPRESSION_NONE, PREDICTOR_NONE, {}},
      {"rgba_lzw",
       8,
       4,
       PHOTOMETRIC_RGB,
       {EXTRASAMPLE_UNASSALPHA},
       false,
       false,
       COMPRESSION_LZW,
       PREDICTOR_HORIZONTAL,
       {}},
      {"grey_nodata",
       8,
       1,
       PHOTOMETRIC_MINISBLACK,
       {},
       false,
       false,
       COMPRESSION_PACKBITS,
       PREDICTOR_NONE,
       7.0},
      {"grey16_tiled",
       16,
       1,
       PHOTOMETRIC_MINISBLACK,
       {},
       false,
       true,
       COMPRESSION_ADOBE_DEFLATE,
       PREDICTOR_HORIZONTAL,
       65535.0},
      {"rgb_planar_tiled",
       8,
       3,
       PHOTOMETRIC_RGB,
       {},
       true,
       true,
       COMPRESSION_NONE,
       PREDICTOR_NONE,
       {}},
      // (The library reads a planar alpha band as opaque: interleaved here.)
      {"greyalpha16",
       16,
       2,
       PHOTOMETRIC_MINISBLACK,
       {EXTRASAMPLE_UNASSALPHA},
       false,
       false,
       COMPRESSION_LZW,
       PREDICTOR_NONE,
       {}},
      // Colours already multiplied by their alpha stay so (the library
      // divides them out), with the tag that says it.
      {"rgba_associated",
       8,
       4,
       PHOTOMETRIC_RGB,
       {EXTRASAMPLE_ASSOCALPHA},
       false,
       false,
       COMPRESSION_NONE,
       PREDICTOR_NONE,
       {}},
      {"rgb16_nodata",
       16,
       3,
       PHOTOMETRIC_RGB,
       {},
       false,
       false,
       COMPRESSION_NONE,
       PREDICTOR_NONE,
       0.0},
  };
  // The source's no-data value where it has one, a colour, a grey.
  const struct {
    bool fromNoData;
    ImageColour background;
  } fills[] = {{true, {0, 0, 0}}, {false, {10, 20, 30}}, {false, {40, 40, 40}}};
  // 30 degrees about the first pixel: corners without pixels, and pixels
  // that share a target pixel, where the later one wins.
  const auto turn = [](double& x, double& y) { Turn(30, x, y); };
  for (const CopiedTiff& layout : layouts) {
    const std::string src =
        WriteCopiedTiff(dir_.File(std::string(layout.name) + ".tif"), layout, 37, 29);
    for (const auto& fill : fills) {
      SCOPED_TRACE(std::string(layout.name) + (fill.fromNoData ? " no-data" : " colour") +
                   std::to_string(fill.background.red));
      const auto warp = [&](const std::string& dst, bool& copied) {
        MyFileImageSource source(src);
        MyFileImageTarget target(dst, fill.background);
        target.SetFillFromNoData(fill.fromNoData);
        EXPECT_TRUE(WarpRows(source, target, turn));
        copied = target.CopiesTiffSamples();
        EXPECT_TRUE(target.CommitTarget());
      };
      bool copied = false, viaLibrary = false;
      warp(dir_.File("copied.tif"), copied);
      warp(dir_.File("library.png"), viaLibrary);
      EXPECT_FALSE(viaLibrary);
      // A grey image takes no colour: the library's route makes it RGB.
      const bool greyOnColour = layout.photometric == PHOTOMETRIC_MINISBLACK && !fill.fromNoData &&
                                fill.background.red != fill.background.green;
      EXPECT_EQ(copied, !greyOnColour);

      const bool alpha = !layout.extra.empty();
      if (!alpha || layout.extra[0] != EXTRASAMPLE_ASSOCALPHA) {
        EXPECT_EQ(DifferingPixels(dir_.File("copied.tif"), dir_.File("library.png"), alpha), 0);
      }
      if (!copied) continue;

      QuietTiff quiet;
      TIFF* t = TIFFOpen(dir_.File("copied.tif").c_str(), "r");
      ASSERT_NE(t, nullptr);
      uint16_t bits = 0, bands = 0, compression = 0, planar = 0, extraCount = 0;
      uint16_t* extra = nullptr;
      TIFFGetField(t, TIFFTAG_BITSPERSAMPLE, &bits);
      TIFFGetField(t, TIFFTAG_SAMPLESPERPIXEL, &bands);
      TIFFGetField(t, TIFFTAG_COMPRESSION, &compression);
      TIFFGetField(t, TIFFTAG_PLANARCONFIG, &planar);
      TIFFGetFieldDefaulted(t, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
      EXPECT_EQ(bits, layout.bits);
      EXPECT_EQ(bands, layout.bands);
      EXPECT_EQ(compression, layout.compression);
      EXPECT_EQ(planar, PLANARCONFIG_CONTIG);
      EXPECT_EQ(std::vector<uint16_t>(extra, extra + extraCount), layout.extra);
      TIFFClose(t);
      ImagePlacement placed;
      ASSERT_TRUE(ReadImagePlacement(dir_.File("copied.tif"), placed));
      EXPECT_EQ(placed.hasNoData, layout.noData.has_value());
      if (layout.noData) {
        EXPECT_EQ(placed.noData, *layout.noData);
      }
    }
  }
  // No temporary file is left beside the targets.
  for (const std::string& name : dir_.Files()) EXPECT_EQ(name.find(".~quarn"), std::string::npos);
}

// Strips go to the target's file while the warp runs where later source
// rows land further down; where they land higher up (turned upside down),
// the file is made again at the end. Either way it holds what the library's
// route gives.
TEST_F(ImageWarpTest, CopiedTiffIsWrittenAsRowsAreFinal) {
  // Rows of 6000 bytes: strips of about 40 rows.
  const CopiedTiff rgb{
      "rgb", 8, 3, PHOTOMETRIC_RGB, {}, false, false, COMPRESSION_LZW, PREDICTOR_HORIZONTAL, {}};
  const std::string src = WriteCopiedTiff(dir_.File("src.tif"), rgb, 2000, 160);
  for (const double degrees : {2.0, 180.0}) {
    SCOPED_TRACE(degrees);
    const auto turn = [degrees](double& x, double& y) { Turn(degrees, x, y); };
    for (const char* name : {"copied.tif", "library.png"}) {
      MyFileImageSource source(src);
      MyFileImageTarget target(dir_.File(name));
      ASSERT_TRUE(WarpRows(source, target, turn));
      // The file written as the warp went, in its private folder.
      const std::vector<std::string> files = dir_.Files();
      const bool writing = std::any_of(files.begin(), files.end(), [](const std::string& f) {
        return f.find(".~quarn") != std::string::npos;
      });
      EXPECT_EQ(writing, degrees < 90 && target.CopiesTiffSamples()) << name;
      ASSERT_TRUE(target.CommitTarget());
    }
    EXPECT_EQ(DifferingPixels(dir_.File("copied.tif"), dir_.File("library.png"), false), 0);
  }
}

// A warp given up leaves nothing of the file it was writing as it went.
TEST_F(ImageWarpTest, CopiedTiffTakenBackLeavesNothing) {
  const CopiedTiff rgb{"rgb",          8, 3, PHOTOMETRIC_RGB, {}, false, false, COMPRESSION_LZW,
                       PREDICTOR_NONE, {}};
  const std::string src = WriteCopiedTiff(dir_.File("src.tif"), rgb, 300, 200);
  MyFileImageSource source(src);
  MyFileImageTarget target(dir_.File("out.tif"));
  ASSERT_TRUE(WarpRows(source, target, [](double& x, double& y) {
    x += 100;
    y += 50;
  }));
  ASSERT_TRUE(target.CopiesTiffSamples());
  target.Close(false);
  EXPECT_EQ(dir_.Files(), (std::vector<std::string>{"src.tif"}));
}

// The library may take what the machine has, not only the system policy's
// 256 MiB and 16000 pixels a side; what cannot be held is said with its size.
TEST(ImageLibrary, LimitsFollowTheMachine) {
  InitImageLibrary();
  const unsigned long long ram = static_cast<unsigned long long>(::sysconf(_SC_PHYS_PAGES)) *
                                 static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE));
  EXPECT_EQ(Magick::ResourceLimits::memory(), ram / 4 * 3);
  EXPECT_GE(Magick::ResourceLimits::width(), 1000000u);
  EXPECT_GE(Magick::ResourceLimits::height(), 1000000u);
  EXPECT_GE(ImageMemoryLimit(), ram);
  const std::string huge = ImageSizeProblem("big.tif", 1000000, 1000000);
  EXPECT_EQ(huge.rfind("big.tif: an image of 1000000 x 1000000 pixels needs 7629395 MiB", 0), 0u)
      << huge;
}

TEST_F(ImageWarpTest, FailuresLeaveNoTarget) {
  const std::string src = MakeSource(10, 5);
  const std::string dst = (dir_ / "out.png").string();
  {
    // Every point to one place: no extent for the target.
    MyFileImageSource source(src);
    MyFileImageTarget target(dst);
    EXPECT_FALSE(Warp(source, target, [](double& x, double& y) { x = y = 7; }));
    target.Close(false);
  }
  EXPECT_FALSE(fs::exists(dst));
  {
    // A row reaching left of the target fails, the rest is still written.
    MyFileImageSource source(src);
    MyFileImageTarget target(dst);
    ASSERT_TRUE(source.IsValid());
    ASSERT_TRUE(target.OpenTarget(source, nullptr));
    PointBlock b;
    ASSERT_TRUE(source.ReadOutline(b));
    ASSERT_EQ(target.SizeFromOutline(source, b), StepWrite::kOk);
    ASSERT_TRUE(source.ReadPoint(1, b, true));
    b.coords[0] = 900;
    EXPECT_FALSE(target.WriteRow(source, 1, b));
    target.Close(false);  // a cancelled run
  }
  EXPECT_FALSE(fs::exists(dst));
  // Files that are no image, or an image without geo-reference.
  std::ofstream(dir_ / "junk.png") << "not an image";
  MyFileImageSource junk((dir_ / "junk.png").string());
  EXPECT_FALSE(junk.IsValid());
  fs::remove(WorldFilePath(src));
  MyFileImageSource bare(src);
  EXPECT_FALSE(bare.IsValid());
}

}  // namespace
}  // namespace quarn
