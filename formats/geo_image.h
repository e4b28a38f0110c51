#pragma once
// What the image handlers share: the image formats, the library set-up, and
// an image's size and placement, read from its GeoTIFF tags (libtiff) or its
// world file.
#include <memory>
#include <string>

#include "formats/bingrid_settings.h"
#include "formats/myfile.h"

namespace Magick {
class Image;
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

// ImageMagick's name of a format ("TIFF", ...); empty for other codes.
const char* MagickFormatName(int format);

// Magick++ must be initialised once before the first image; cheap to call
// again. It may hold images as large as the machine's memory allows, not
// only what the system's default policy grants.
void InitImageLibrary();

// Bytes of pixels the library may hold in memory, once initialised.
unsigned long long ImageMemoryLimit();

// Why the pixels of a `width` x `height` image at `path` could not be held
// or read: the size it needs against the memory images may take.
std::string ImageSizeProblem(const std::string& path, int width, int height);

// An image's size and where it lies: (left, top) is the outer corner of its
// first pixel, so the centre of column c, row r is at
// (left + (c + 0.5) * pixelSizeX, top + (r + 0.5) * pixelSizeY).
struct ImagePlacement {
  int width = 0;
  int height = 0;
  unsigned depth = 0;  // bits per sample
  double left = 0.0, top = 0.0;
  double pixelSizeX = 0.0;
  double pixelSizeY = 0.0;  // negative when rows run south
  bool isGeoTiff = false;   // placed by GeoTIFF tags rather than a world file
  bool hasNoData = false;   // a GeoTIFF's no-data value
  double noData = 0.0;

  double Right() const { return left + width * pixelSizeX; }
  double Bottom() const { return top + height * pixelSizeY; }
  double CentreX(int column) const { return left + (column + 0.5) * pixelSizeX; }
  double CentreY(int row) const { return top + (row + 0.5) * pixelSizeY; }
};

// Reads the size of the image at `path` and then its placement. False when
// the file is no readable image (then width is 0) or has no usable placement.
bool ReadImagePlacement(const std::string& path, ImagePlacement& out);

// Reads the pixels of the image at `path`; null when it cannot be read or
// its size is not `width` x `height`.
std::unique_ptr<Magick::Image> LoadImagePixels(const std::string& path, int width, int height);

// Reads the size and geo-reference of an image for the grid dialog.
bool ScanGeoTiff(const std::string& path, GeoTiffScan& out);

// A placed image read row by row, as pixels or as values: one step per
// pixel row, its extent from the placement.
class PlacedImageSource : public MyFile {
 public:
  // Reads the size and the placement (GeoTIFF tags, else the world file);
  // valid when it has one.
  bool IsValid() override;
  bool HasHeaderExtent() const override { return true; }
  bool CanShowMap() const override { return true; }
  bool GetBoundingBox(Extent& extent, Progress* progress) override;
  // Images have no first coordinates to show.
  bool GetFirstCoordinates(double first[2], double second[2]) override;
  int GetPointCount() override;

  // Valid once IsValid said so.
  const ImagePlacement& Placement() const { return placement_; }

 protected:
  PlacedImageSource(FileType type, std::string path);

 private:
  bool placementRead_ = false;
  ImagePlacement placement_;
};

}  // namespace quarn
