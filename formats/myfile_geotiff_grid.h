#pragma once
// A GeoTIFF read as a grid of values (a binary grid source): every pixel
// row is one read step giving the kept pixels with their values, as the
// grid dialog's record says.
#include <memory>
#include <string>
#include <vector>

#include "formats/bingrid_settings.h"
#include "formats/geo_image.h"
#include "formats/myfile.h"
#include "formats/tiff_rows.h"

namespace quarn {

class MyFileGeoTiffGrid : public PlacedImageSource {
 public:
  MyFileGeoTiffGrid(std::string path, const BinGridSettings& settings);
  ~MyFileGeoTiffGrid() override;

  const BinGridSettings& Settings() const { return settings_; }
  void SetSettings(const BinGridSettings& settings) { settings_ = settings; }

  void Close(bool keep) override;
  // The kept pixels of the row with their values: for the value
  // evaluations the first band's samples as written (signed, float), for
  // the colour evaluations the pixels' colours. NaN samples give no point.
  bool ReadPoint(int index, PointBlock& block, bool wantValues) override;
  std::unique_ptr<MyFile> MakeReader() const override;

 private:
  bool ReadValueRow(int row, PointBlock& block, bool wantValues);

  BinGridSettings settings_;
  std::unique_ptr<Magick::Image> image_;
  std::unique_ptr<TiffRows> rows_;  // the samples, opened on first use
  std::vector<double> values_;      // one row of them
};

}  // namespace quarn
