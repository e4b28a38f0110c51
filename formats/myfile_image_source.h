#pragma once
// A geo-referenced image (TIFF, JPEG, PNG, BMP) as the source of a warp:
// placed by its GeoTIFF tags or a world file, every pixel row is one read
// step, and its outline sizes the target before the first row.
#include <memory>
#include <string>

#include "formats/geo_image.h"
#include "formats/myfile.h"
#include "formats/tiff_rows.h"

namespace MagickCore {
struct _PixelPacket;  // Magick::PixelPacket
}

namespace quarn {

class MyFileImageSource : public PlacedImageSource {
 public:
  explicit MyFileImageSource(std::string path, int format = -1);
  ~MyFileImageSource() override;

  // -1 until the file selection set it.
  int Format() const { return format_; }
  void SetFormat(int code) { format_ = code; }

  void Close(bool keep) override;
  // The positions of the row's pixels: their centres; and the pixels'
  // samples once CarrySamples said so.
  bool ReadPoint(int index, PointBlock& block, bool wantValues) override;
  // The outline of the image, 2 width + 2 height - 4 points round its outer
  // edges from the top left corner.
  bool ReadOutline(PointBlock& block) override;
  PreviewDrawing Drawing() const override { return PreviewDrawing::kPicture; }

  // The pixels, read on first use; null when they cannot be read.
  const Magick::Image* Pixels();
  // The pixels of row `row`; null when they cannot be read.
  const MagickCore::_PixelPacket* RowPixels(int row);
  // Gives the pixels' memory back (they are read again on demand).
  void ReleasePixels();

  // From now on each row read carries its pixels' samples as the TIFF holds
  // them (PointBlock::samples), all bands interleaved, for a target that
  // copies them: rows are then decoded as they are read, not all before.
  // False when the file does not open that way.
  bool CarrySamples();

 private:
  int format_ = -1;
  std::unique_ptr<Magick::Image> image_;
  std::unique_ptr<TiffRows> samples_;
};

// The colour an image target starts from: `configured`, or, when the source
// is a GeoTIFF with a no-data value, that value (within 0 to 255) in all three
// channels, so that what no pixel reaches reads as no data again.
ImageColour ImageTargetBackground(const ImageColour& configured, MyFileImageSource& source);

}  // namespace quarn
