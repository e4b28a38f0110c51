#pragma once
// Geo-referenced images (TIFF, JPEG, PNG, BMP) through Magick++, placed by
// their GeoTIFF tags (read with libtiff) or a world file. As a source every
// pixel row is one read step; as a target the transformed rows are copied
// to the nearest target pixels and the image and its world file are written
// when the run completes. With a BinGridSettings record a GeoTIFF is read
// as a grid of values instead.
#include <memory>
#include <string>

#include "formats/bingrid_settings.h"
#include "formats/myfile.h"

namespace Magick {
class Image;
}
namespace MagickCore {
struct _PixelPacket;  // Magick::PixelPacket
}

namespace quarn {

// Image formats of the open and save dialogs.
enum ImageFormatCode : int { kImageTiff = 1, kImageJpeg = 2, kImagePng = 3, kImageBmp = 4 };

// The format of an extension, case ignored ("tif", "jpg", "png", "bmp");
// -1 for any other.
int ImageFormatFromPath(const std::string& path);

// The file-selection step of an image source: the filter index picked in the
// open dialog (0 "Common Graphic Files", 1 TIFF ... 4 BMP) or, for the first
// entry, the extension. -1 means refuse with kInvalidImageExtension.
int ImageFormatForSelection(int filterIndex, const std::string& path);
constexpr const char* kInvalidImageExtension =
    "Warning: Invalid file extension for common graphic files!";

class MyFileImage;

// The colour an image target starts from: `configured`, or, when the source
// is a GeoTIFF with a no-data value, that value (within 0 to 255) in all three
// channels, so that what no pixel reaches reads as no data again.
ImageColour ImageTargetBackground(const ImageColour& configured, MyFileImage& source);

// Magick++ must be initialised once before the first image; cheap to call again.
void InitImageLibrary();

// Reads the size and geo-reference of an image for the grid dialog.
bool ScanGeoTiff(const std::string& path, GeoTiffScan& out);

class MyFileImage : public MyFile {
 public:
  MyFileImage(bool isTarget, std::string path, const ImageColour* background = nullptr);
  ~MyFileImage() override;

  // -1 until the file selection set it.
  int Format() const { return format_; }
  void SetFormat(int code) { format_ = code; }

  // A GeoTIFF read as a grid carries the grid dialog's record.
  const BinGridSettings* GridSettings() const { return grid_.get(); }
  void SetGridSettings(const BinGridSettings& settings);

  const ImageColour& Background() const { return background_; }
  void SetBackground(const ImageColour& c) { background_ = c; }

  // A target is always valid. A source reads its size and its geo-reference
  // (GeoTIFF tags, else the world file) and is valid when it has one.
  bool IsValid() override;
  bool HasHeaderExtent() const override { return true; }
  bool CanShowMap() const override { return true; }
  bool GetBoundingBox(Extent& extent, Progress* progress) override;
  // Images have no first coordinates to show.
  bool GetFirstCoordinates(double first[2], double second[2]) override;
  // One step per pixel row.
  int GetPointCount() override;
  void Close(bool keep) override;

  // Image source: the positions of the row's pixels. GeoTIFF grid: the kept
  // pixels of the row with their values.
  bool ReadPoint(int index, PointBlock& block, bool wantValues) override;
  // Image source: the outline of the image, 2 width + 2 height - 4 points
  // round the edges from the top left; its first width points serve as the
  // positions of row 0.
  bool ReadOutline(PointBlock& block) override;

  // Target: nothing is written until the run completes.
  bool OpenTarget(MyFile& source, Progress* progress) override;
  // Step 0: the target geometry from the transformed outline; false when the
  // transformation leaves no usable extent ("Invalid transformation
  // parameters!").
  bool StartTarget(MyFileImage& source, const PointBlock& outline);
  // Copies source row `step` to the target pixels nearest to its transformed
  // positions. False when a position lies left of or above the target (the
  // rest of the row is still copied) or the pixels cannot be accessed.
  bool WriteRow(MyFileImage& source, int step, const PointBlock& points);
  // Writes the image and then its world file, each through a temporary file.
  bool CommitTarget() override;
  bool SizedFromOutline() const override { return isTarget_; }
  // Step 0 sizes the target from the outline; a row that misses the target
  // is still counted.
  StepWrite WriteStep(StepHandOver& step) override;
  const char* LastStepMessage() const override { return "Writing bitmap..."; }
  const PixelLattice* RowLattice() const override { return image_ ? &lattice_ : nullptr; }
  // GeoTIFF grids only: their samples are points like a binary grid's.
  std::unique_ptr<MyFile> MakeReader() const override;
  PreviewDrawing Drawing() const override {
    return grid_ ? PreviewDrawing::kPoints : PreviewDrawing::kPicture;
  }

  int Width() const { return width_; }
  int Height() const { return height_; }
  unsigned Depth() const { return depth_; }
  double Left() const { return left_; }
  double Right() const { return right_; }
  double Top() const { return top_; }
  double Bottom() const { return bottom_; }
  double PixelSizeX() const { return pixelSizeX_; }
  double PixelSizeY() const { return pixelSizeY_; }
  bool IsGeoTiff() const { return isGeoTiff_; }
  bool HasNoData() const { return hasNoData_; }
  double NoData() const { return noData_; }
  bool HasTarget() const { return image_ != nullptr; }
  // The target's placement rule, once StartTarget has sized it.
  PixelLattice Lattice() const { return lattice_; }

 private:
  bool ReadGeoReference();
  bool LoadPixels();
  bool ReadGridRow(int row, PointBlock& block, bool wantValues);
  void ReleaseImage();

  int format_ = -1;
  std::unique_ptr<BinGridSettings> grid_;
  ImageColour background_;
  bool infoRead_ = false;
  int width_ = 0;
  int height_ = 0;
  unsigned depth_ = 0;
  bool signedSamples_ = false;
  double left_ = 0.0, right_ = 0.0, top_ = 0.0, bottom_ = 0.0;
  double pixelSizeX_ = 0.0, pixelSizeY_ = 0.0;
  bool isGeoTiff_ = false;
  bool hasNoData_ = false;
  double noData_ = 0.0;
  int rowsWritten_ = 0;
  PixelLattice lattice_;
  std::unique_ptr<Magick::Image> image_;
  MagickCore::_PixelPacket* targetPixels_ = nullptr;  // the target's pixels while it is written
  bool committed_ = false;
};

}  // namespace quarn
