#include "formats/tiff_rows.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formats/raster_sample.h"
#include "testsupport/files.h"

namespace quarn {
namespace {

std::string DataPath(const std::string& name) {
  return testing::SourceFile("formats/tests/data/" + name);
}

// GDAL-written grids of each sample type and layout (make_sample_type_fixtures.sh).
TEST(TiffRows, SampleTypesAndLayouts) {
  const struct {
    const char* file;
    int format, bits, bands;
    std::vector<std::vector<double>> rows;
  } cases[] = {
      {"geotiff_nodata.tif",
       kSampleSigned,
       16,
       1,
       {{1, 2, 3, -9999}, {5, -9999, 7, 8}, {9, 10, 11, 12}}},
      {"geotiff_bigendian.tif",
       kSampleSigned,
       16,
       1,
       {{1, 2, 3, -9999}, {5, -9999, 7, 8}, {9, 10, 11, 12}}},
      // deflate with the floating-point predictor
      {"geotiff_float32.tif",
       kSampleFloat,
       32,
       1,
       {{1.5, -2.25, 3.125, -9999.5}, {0.005f, -9999.5, -7.75, 8}, {1234.5, 10, -11.5, 12}}},
      // one 16 x 16 tile holding a 4 x 3 grid
      {"geotiff_int32_tiled.tif",
       kSampleSigned,
       32,
       1,
       {{-100000, 70000, 3, -9999}, {5, -9999, -32769, 8}, {9, 10, 2147483647, -2147483647}}},
      // two planar bands, LZW
      {"geotiff_uint16_planar.tif",
       kSampleUnsigned,
       16,
       2,
       {{40000, 1, 65534, 65535}, {0, 65535, 7, 8}, {9, 10, 11, 12}}},
      // the red band of interleaved RGB
      {"geotiff_rgb.tif", kSampleUnsigned, 8, 3, {{240, 240, 240, 0}}},
  };
  for (const auto& c : cases) {
    TiffRows rows;
    std::string why;
    ASSERT_TRUE(rows.Open(DataPath(c.file), &why)) << c.file << " " << why;
    EXPECT_EQ(rows.Width(), 4) << c.file;
    EXPECT_EQ(rows.Height(), 3) << c.file;
    EXPECT_EQ(rows.Type().format, c.format) << c.file;
    EXPECT_EQ(rows.Type().bits, c.bits) << c.file;
    EXPECT_EQ(rows.Type().bands, c.bands) << c.file;
    // Backwards, so every row reloads its strip or tile.
    std::vector<double> values;
    for (int r = static_cast<int>(c.rows.size()) - 1; r >= 0; --r) {
      ASSERT_TRUE(rows.ReadRow(r, values)) << c.file << " row " << r;
      EXPECT_EQ(values, c.rows[static_cast<std::size_t>(r)]) << c.file << " row " << r;
    }
    EXPECT_FALSE(rows.ReadRow(3, values));
    EXPECT_FALSE(rows.ReadRow(-1, values));
  }
  TiffRows none;
  EXPECT_FALSE(none.Open(DataPath("world.png"), nullptr));
  EXPECT_FALSE(none.Open(DataPath("missing.tif"), nullptr));
}

// Every band of a pixel side by side, also where the file keeps bands apart.
TEST(TiffRows, AllBandsInterleaved) {
  TiffRows rows;
  ASSERT_TRUE(rows.Open(DataPath("geotiff_uint16_planar.tif"), nullptr, TiffBands::kAll));
  ASSERT_EQ(rows.PixelBytes(), 4u);
  const std::vector<std::vector<std::uint16_t>> expected = {
      {40000, 40000, 1, 1, 65534, 65534, 65535, 65535},
      {0, 0, 65535, 65535, 7, 7, 8, 8},
      {9, 9, 10, 10, 11, 11, 12, 12}};
  for (int r = 2; r >= 0; --r) {
    const unsigned char* p = rows.RowSamples(r);
    ASSERT_NE(p, nullptr) << r;
    std::vector<std::uint16_t> samples(8);
    std::memcpy(samples.data(), p, 16);
    EXPECT_EQ(samples, expected[static_cast<std::size_t>(r)]) << r;
  }
  // The first band's values as before.
  std::vector<double> values;
  ASSERT_TRUE(rows.ReadRow(1, values));
  EXPECT_EQ(values, (std::vector<double>{0, 65535, 7, 8}));
  EXPECT_EQ(rows.RowSamples(3), nullptr);
}

}  // namespace
}  // namespace quarn
