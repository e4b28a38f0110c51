#pragma once
// The target of an image warp: sized from the source's transformed outline,
// each transformed source row is copied to the nearest target pixels, and
// the image, its world file and its .prj are put in place together when the
// run completes.
#include <memory>
#include <string>
#include <vector>

#include "formats/geo_image.h"
#include "formats/image_metadata.h"
#include "formats/myfile.h"
#include "formats/pixel_memory.h"
#include "formats/tiff_copy.h"

namespace MagickCore {
struct _PixelPacket;  // Magick::PixelPacket
}

namespace quarn {

class MyFileImageSource;

class MyFileImageTarget : public MyFile {
 public:
  explicit MyFileImageTarget(std::string path, const ImageColour& background = {});
  ~MyFileImageTarget() override;

  // -1 until the file selection set it.
  int Format() const { return format_; }
  void SetFormat(int code) { format_ = code; }

  const ImageColour& Background() const { return background_; }
  void SetBackground(const ImageColour& c) { background_ = c; }
  // Where no source pixel lands the target holds the source's no-data
  // value, where it has one, instead of the background colour.
  void SetFillFromNoData(bool on) { fillFromNoData_ = on; }
  // What the target says beside its pixels (its no-data value), once sized.
  const ImageMetadata& Metadata() const { return metadata_; }

  bool IsValid() override { return true; }
  bool HasHeaderExtent() const override { return true; }
  bool CanShowMap() const override { return true; }
  bool GetBoundingBox(Extent& extent, Progress* progress) override;
  bool GetFirstCoordinates(double first[2], double second[2]) override;
  int GetPointCount() override { return pointCount_; }
  void Close(bool keep) override;
  PreviewDrawing Drawing() const override { return PreviewDrawing::kPicture; }

  // Takes only an image source whose samples are colours (not signed or
  // floating point), and only when the image and its companions can be
  // written (so a warp is not lost at its end); nothing is written until the
  // run completes.
  bool OpenTarget(MyFile& source, Progress* progress) override;
  bool SizedFromOutline() const override { return true; }
  // The target geometry from the source's transformed outline (its outer
  // edges): kNoTargetExtent when the transformation leaves no usable extent,
  // kFailed when the pixels cannot be held.
  StepWrite SizeFromOutline(MyFile& source, const PointBlock& outline) override;
  // Copies source row `row` to the target pixels nearest to its transformed
  // positions. False when a position lies left of or above the target (the
  // rest of the row is still copied) or the pixels cannot be accessed.
  bool WriteRow(MyFileImageSource& source, int row, const PointBlock& points);
  // The target pixel of each transformed pixel, for WriteRow.
  void PlaceStep(PointBlock& block) const override;
  // A row that misses the target is still counted.
  StepWrite WriteStep(StepHandOver& step) override;
  const char* LastStepMessage() const override { return "Writing bitmap..."; }
  const PixelLattice* RowLattice() const override { return HasImage() ? &lattice_ : nullptr; }
  // Writes the image, its world file and its system (GeoTIFF keys, or a
  // .prj and an .aux.xml beside other images, an .aux.xml beside a GeoTIFF
  // whose keys cannot hold it) to temporary files and puts
  // them in place together; an earlier set stays as it was otherwise. Such
  // files of an earlier run that this one does not write go.
  bool CommitTarget() override;
  bool LacksSystem() const override;

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool HasImage() const { return image_ != nullptr || !copied_.Empty(); }
  // Whether the pixels are the source's TIFF samples, copied as they are,
  // rather than the image library's.
  bool CopiesTiffSamples() const { return !copied_.Empty(); }
  // The target's placement rule, once it is sized: its left and top are
  // the centre of the first pixel.
  PixelLattice Lattice() const { return lattice_; }

 private:
  void ReleaseImage();
  // True when the target is a TIFF that can hold the source's TIFF samples
  // as they are (and the source now carries them), with `fill` the pixel
  // where no source pixel lands.
  bool CopyableTiff(MyFileImageSource& source, std::vector<unsigned char>& fill);
  // GeoTIFF tags tie the outer corner of the first pixel.
  ImagePlacement TiePlacement() const;
  bool SetTiffTags(TIFF* t) const;
  // Copied samples go to their temporary file while the warp runs, strip by
  // strip, as far as source rows that come later cannot reach them.
  void StartStream();
  // After a row whose lowest target pixel is `lowest` (-1: none).
  void StreamRow(std::int64_t lowest);
  void DropStream();
  // The companions written with the image: world file, .prj and .aux.xml,
  // where they apply.
  std::vector<std::string> CompanionPaths() const;
  bool IsTiff() const;
  // The system for GDAL's .aux.xml: the .prj's WKT, else the EPSG code;
  // empty when there is neither.
  std::string PamSystem() const;

  int format_ = -1;
  ImageColour background_;
  int width_ = 0;
  int height_ = 0;
  PixelLattice lattice_;
  std::unique_ptr<Magick::Image> image_;
  MagickCore::_PixelPacket* pixels_ = nullptr;  // the target's pixels while it is written
  TiffCopyLayout copyLayout_;                   // of copied_
  PixelArea copied_;                            // else: the source's samples, copied
  std::vector<CellRun> runScratch_;             // cells of a row not placed beforehand
  TiffCopyWriter streamed_;                     // copied_ in its file, written as it is final
  std::string streamTemp_;                      // that file; empty: written at the commit
  bool committed_ = false;
  bool paletted_ = false;  // the source has a colour map: so has the target
  bool fillFromNoData_ = false;
  ImageMetadata metadata_;
};

}  // namespace quarn
