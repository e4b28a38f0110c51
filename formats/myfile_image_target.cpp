#include "formats/myfile_image_target.h"

#include <Magick++.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <utility>

#include "common/safe_replace.h"
#include "formats/cell_runs.h"
#include "formats/companion_files.h"
#include "formats/geotiff_keys.h"
#include "formats/myfile_image_source.h"
#include "formats/tiff_rows.h"
#include "formats/world_file.h"

namespace quarn {

namespace {

// The source's no-data value in a target of `targetBits` samples, where
// both samples hold it exactly: 65535 of 16 bits is 255 of 8, 1000 is
// nothing there. None when the source has none.
std::optional<double> KeptNoData(const ImagePlacement& from, int sourceBits, int targetBits) {
  const double sourceMax = std::ldexp(1.0, sourceBits) - 1.0;
  const double noData = from.noData * (std::ldexp(1.0, targetBits) - 1.0) / sourceMax;
  if (!from.hasNoData || !(from.noData >= 0.0 && from.noData <= sourceMax) ||
      from.noData != std::floor(from.noData) || noData != std::floor(noData)) {
    return std::nullopt;
  }
  return noData;
}

}  // namespace

MyFileImageTarget::MyFileImageTarget(std::string path, const ImageColour& background)
    : MyFile(kFileImage, true, std::move(path)), background_(background) {
  InitImageLibrary();
}

MyFileImageTarget::~MyFileImageTarget() { Close(true); }

bool MyFileImageTarget::GetBoundingBox(Extent& extent, Progress*) {
  if (!extentKnown_) return false;
  extent = extent_;
  return true;
}

bool MyFileImageTarget::GetFirstCoordinates(double[2], double[2]) { return false; }

void MyFileImageTarget::ReleaseImage() {
  pixels_ = nullptr;
  image_.reset();
  copied_ = PixelArea();
  DropStream();
}

void MyFileImageTarget::DropStream() {
  streamed_.Abandon();
  if (!streamTemp_.empty()) DiscardTemp(streamTemp_);
  streamTemp_.clear();
}

void MyFileImageTarget::StartStream() {
  DropStream();
  streamTemp_ = TempSiblingPath(path_);
  // Without it, the file is written whole at the commit, which says why
  // it cannot be.
  if (streamTemp_.empty() ||
      !streamed_.Open(streamTemp_, copyLayout_, [this](TIFF* t) { return SetTiffTags(t); })) {
    DropStream();
  }
}

void MyFileImageTarget::StreamRow(std::int64_t lowest) {
  if (!streamed_.IsOpen() || lowest < 0) return;
  const auto row = static_cast<int>(lowest / width_);
  // A pixel in rows already written: the file is made again at the commit.
  if (row < streamed_.RowsWritten()) {
    DropStream();
    return;
  }
  // Later source rows land further down, as this one did below the row
  // before, but for a row or two.
  constexpr int kRowsInDoubt = 2;
  if (row - kRowsInDoubt > streamed_.RowsWritten() &&
      !streamed_.WriteRowsAbove(copied_.Data(), row - kRowsInDoubt)) {
    DropStream();
  }
}

bool MyFileImageTarget::IsTiff() const {
  // The image is written in the format of its extension where it has one.
  const int written = ImageFormatFromPath(path_);
  return written > 0 ? written == kImageTiff : format_ == kImageTiff;
}

std::vector<std::string> MyFileImageTarget::CompanionPaths() const {
  std::vector<std::string> paths;
  const std::string world = WorldFilePath(path_);
  if (!world.empty()) paths.push_back(world);
  // A GeoTIFF holds its system in its keys; an .aux.xml of an earlier run
  // would name another one to GDAL, which reads it first. GDAL's .aux.xml
  // holds it where the keys cannot.
  if (!IsTiff() && !world.empty()) paths.push_back(ImagePrjPath(path_));
  paths.push_back(AuxXmlPath(path_));
  return paths;
}

std::string MyFileImageTarget::PamSystem() const {
  const bool coded = geoKeys_.code > 0 && KeysDescribe(geoKeys_);
  const std::string code = std::to_string(geoKeys_.code);
  // GDAL takes a code where the system has no WKT of this kind (EOV, Krovak).
  if (prjText_.empty() || prjText_.back() != ']') return coded ? "EPSG:" + code : "";
  // GDAL does not look an ESRI name up as it does for a shapefile's .prj:
  // the authority gives it the code.
  if (!coded) return prjText_;
  return prjText_.substr(0, prjText_.size() - 1) + ",AUTHORITY[\"EPSG\",\"" + code + "\"]]";
}

bool MyFileImageTarget::LacksSystem() const {
  return !(IsTiff() && KeysDescribe(geoKeys_)) && PamSystem().empty();
}

void MyFileImageTarget::Close(bool keep) {
  if (HasImage() && keep) CommitTarget();
  if (!keep && committed_) {
    std::remove(path_.c_str());
    for (const std::string& companion : CompanionPaths()) std::remove(companion.c_str());
    committed_ = false;
  }
  ReleaseImage();
}

bool MyFileImageTarget::OpenTarget(MyFile& source, Progress*) {
  // Signed and floating-point samples would be written as colours.
  if (!dynamic_cast<MyFileImageSource*>(&source) || !ImageSampleRefusal(source.Path()).empty()) {
    return false;
  }
  ReleaseImage();
  committed_ = false;
  SetFailureReason(std::string());
  // "a.tif" and "a.tiff" share a world file; "a.png" and "a.jpg" a .prj.
  const std::string shared = SourceFileOverwritten(kFileImage, path_, source);
  if (!shared.empty()) {
    failure_.NoteText(shared, kOverwritesSource);
    return false;
  }
  // A warp takes long; a target that cannot be written is found before it.
  if (!CanReplace(path_)) {
    SetFailureReason(path_, errno);
    return false;
  }
  for (const std::string& companion : CompanionPaths()) {
    if (!CanReplace(companion)) {
      SetFailureReason(companion, errno);
      return false;
    }
  }
  return true;
}

StepWrite MyFileImageTarget::SizeFromOutline(MyFile& sourceFile, const PointBlock& outline) {
  auto* source = dynamic_cast<MyFileImageSource*>(&sourceFile);
  if (!source || !source->IsValid()) return StepWrite::kFailed;
  const ImagePlacement& from = source->Placement();
  if (outline.count < 1) return StepWrite::kNoTargetExtent;
  const double* c = outline.coords.data();
  double minX = c[0], maxX = c[0], minY = c[1], maxY = c[1];
  for (int i = 0; i < outline.count; ++i) {
    const double x = c[2 * static_cast<std::size_t>(i)];
    const double y = c[2 * static_cast<std::size_t>(i) + 1];
    if (!(std::isfinite(x) && std::isfinite(y))) return StepWrite::kNoTargetExtent;
    minX = std::fmin(minX, x);
    maxX = std::fmax(maxX, x);
    minY = std::fmin(minY, y);
    maxY = std::fmax(maxY, y);
  }
  const double rx = (maxX - minX) / (from.Right() - from.left);
  const double ry = (maxY - minY) / (from.top - from.Bottom());
  if (!(std::isfinite(rx) && std::isfinite(ry) && rx > 0.0 && ry > 0.0)) {
    return StepWrite::kNoTargetExtent;
  }
  double w = from.width, h = from.height;
  if (ry < rx) {
    h = std::trunc(h * ry / rx + 0.5);
  } else {
    w = std::trunc(w * rx / ry + 0.5);
  }
  if (!(w >= 1.0 && h >= 1.0)) return StepWrite::kNoTargetExtent;
  width_ = static_cast<int>(w);
  height_ = static_cast<int>(h);
  // The outline runs along the outer edges of the image: the target's first
  // pixel has its centre half a pixel inside them.
  const double scaleX = width_ / (maxX - minX), scaleY = height_ / (maxY - minY);
  lattice_ = {minX + 0.5 / scaleX, maxY - 0.5 / scaleY, scaleX, scaleY};
  metadata_ = {};
  paletted_ = false;
  std::vector<unsigned char> fill;
  if (CopyableTiff(*source, fill)) {
    const std::size_t bytes =
        static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * fill.size();
    if (bytes / fill.size() / static_cast<std::size_t>(width_) ==
            static_cast<std::size_t>(height_) &&
        bytes <= ImageMemoryLimit()) {
      copied_ = PixelArea(bytes);
    }
    if (copied_.Empty()) {
      SetFailureReason(ImageSizeProblem(path_, width_, height_));
      return StepWrite::kFailed;
    }
    copied_.Fill(fill.data(), fill.size());
    StartStream();
    return StepWrite::kOk;
  }
  const Magick::Image* sourceImage = source->Pixels();
  if (!sourceImage) {
    SetFailureReason(ImageSizeProblem(source->Path(), from.width, from.height));
    return StepWrite::kFailed;
  }
  // JPEG and BMP hold 8 bits; a colour map's index would change with the map.
  const int targetFormat = ImageFormatFromPath(path_);
  const bool eightBit = targetFormat == kImageJpeg || targetFormat == kImageBmp;
  const int sourceDepth = static_cast<int>(sourceImage->depth());
  const double sourceMax = std::ldexp(1.0, sourceDepth) - 1.0;
  const std::optional<double> noData =
      KeptNoData(from, sourceDepth, eightBit ? std::min(8, sourceDepth) : sourceDepth);
  if (noData && sourceImage->classType() != MagickCore::PseudoClass) {
    metadata_.noData = noData;
    metadata_.colourBands = targetFormat == kImageBmp ? 3 : TiffColourBands(source->Path());
  }
  try {
    const Magick::Color fill =
        metadata_.noData && fillFromNoData_
            ? Magick::Color(Magick::ColorGray(from.noData / sourceMax))
            : Magick::Color(Magick::ColorRGB(background_.red / 255.0, background_.green / 255.0,
                                             background_.blue / 255.0));
    auto img = std::make_unique<Magick::Image>(
        Magick::Geometry(static_cast<std::size_t>(width_), static_cast<std::size_t>(height_)),
        fill);
    img->quiet(true);
    const int format = ImageFormatFromPath(path_);
    if (format > 0) img->magick(MagickFormatName(format));
    img->density(sourceImage->density());
    img->quality(100);
    img->compressType(format > 0 && sourceImage->magick() == MagickFormatName(format)
                          ? sourceImage->compressType()
                          : MagickCore::NoCompression);
    if (sourceImage->matte()) img->matte(true);
    // An 8-bit image stays 8-bit and a paletted one paletted (the new image
    // has the library's 16 bits and full colour).
    img->depth(sourceImage->depth());
    paletted_ = sourceImage->classType() == MagickCore::PseudoClass;
    // A full-colour source gives a full-colour TIFF: without the type the
    // writer scans every pixel for a grey image and then copies all of
    // them. Decided from how the source is stored, not from its pixels.
    const MagickCore::ColorspaceType space = sourceImage->colorSpace();
    if (format == kImageTiff && !paletted_ &&
        (space == MagickCore::sRGBColorspace || space == MagickCore::RGBColorspace)) {
      img->type(img->matte() ? Magick::TrueColorMatteType : Magick::TrueColorType);
    }
    Magick::PixelPacket* pixels =
        img->getPixels(0, 0, static_cast<std::size_t>(width_), static_cast<std::size_t>(height_));
    if (!pixels) throw std::runtime_error("no pixels");
    pixels_ = pixels;
    image_ = std::move(img);
  } catch (const std::exception&) {
    ReleaseImage();
    SetFailureReason(ImageSizeProblem(path_, width_, height_));
    return StepWrite::kFailed;
  }
  return StepWrite::kOk;
}

bool MyFileImageTarget::CopyableTiff(MyFileImageSource& source, std::vector<unsigned char>& fill) {
  const ImagePlacement& from = source.Placement();
  TiffCopyLayout layout;
  if (!IsTiff() || !ReadTiffCopyLayout(source.Path(), layout) || layout.width != from.width ||
      layout.height != from.height) {
    return false;
  }
  // As the image library fills a new image: the background colour (grey
  // only where the pixels are), or the no-data value in every colour band;
  // extra bands such as alpha opaque.
  const double most = std::ldexp(1.0, layout.bits) - 1.0;
  ImageMetadata metadata;
  metadata.noData = KeptNoData(from, layout.bits, layout.bits);
  if (metadata.noData) metadata.colourBands = layout.ColourBands();
  std::vector<double> values(layout.bands, most);
  if (metadata.noData && fillFromNoData_) {
    std::fill_n(values.begin(), layout.ColourBands(), *metadata.noData);
  } else {
    const int colours[3] = {background_.red, background_.green, background_.blue};
    if (layout.ColourBands() == 1 && !(colours[0] == colours[1] && colours[1] == colours[2]))
      return false;
    for (int b = 0; b < layout.ColourBands(); ++b)
      values[static_cast<std::size_t>(b)] = std::round(colours[b] / 255.0 * most);
  }
  if (!source.CarrySamples()) return false;
  fill.resize(layout.PixelBytes());
  for (std::size_t b = 0; b < values.size(); ++b) {
    if (layout.bits == 8) {
      fill[b] = static_cast<unsigned char>(values[b]);
    } else {
      const auto sample = static_cast<std::uint16_t>(values[b]);
      std::memcpy(fill.data() + 2 * b, &sample, 2);
    }
  }
  // The target's samples as the source's, in the target's size.
  copyLayout_ = layout;
  copyLayout_.width = width_;
  copyLayout_.height = height_;
  metadata_ = metadata;
  return true;
}

void MyFileImageTarget::PlaceStep(PointBlock& block) const {
  if (!HasImage()) return;
  RowCellRuns(block, block.count, lattice_, width_, height_, block.cellRuns);
  block.placed = true;
}

bool MyFileImageTarget::WriteRow(MyFileImageSource& source, int row, const PointBlock& points) {
  if (!HasImage()) return false;
  const int n = std::min(points.count, source.Placement().width);
  // The cells of a step placed beforehand, else worked out here.
  const std::vector<CellRun>* runs = &points.cellRuns;
  if (!points.placed) {
    RowCellRuns(points, points.count, lattice_, width_, height_, runScratch_);
    runs = &runScratch_;
  }
  std::int64_t lowest = -1;
  if (CopiesTiffSamples()) {
    const std::size_t bytes = copyLayout_.PixelBytes();
    if (points.samples.size() < static_cast<std::size_t>(n) * bytes) return false;
    const unsigned char* from = points.samples.data();
    unsigned char* to = copied_.Data();
    const bool ok = PlaceRuns(
        *runs, n,
        [&](std::size_t first, std::size_t cell, std::size_t count) {
          std::memcpy(to + cell * bytes, from + first * bytes, count * bytes);
        },
        lowest);
    StreamRow(lowest);
    return ok;
  }
  const Magick::PixelPacket* src = source.RowPixels(row);
  if (!pixels_ || !src) return false;
  Magick::PixelPacket* dst = pixels_;
  const bool ok = PlaceRuns(
      *runs, n,
      [&](std::size_t first, std::size_t cell, std::size_t count) {
        std::copy(src + first, src + first + count, dst + cell);
      },
      lowest);
  // The source's pixels are done with; give their memory back before the
  // target is encoded (it loads again on demand).
  if (row == source.Placement().height - 1) source.ReleasePixels();
  return ok;
}

StepWrite MyFileImageTarget::WriteStep(StepHandOver& step) {
  auto* source = dynamic_cast<MyFileImageSource*>(&step.source);
  if (!source || !HasImage()) return StepWrite::kFailed;
  const int n = std::min(step.block.count, source->Placement().width);
  step.written = n;
  for (int i = 0; i < n; ++i) step.written -= step.block.Failed(i) ? 1 : 0;
  return WriteRow(*source, step.step, step.block) ? StepWrite::kOk : StepWrite::kPointsMissed;
}

ImagePlacement MyFileImageTarget::TiePlacement() const {
  ImagePlacement corner;
  corner.pixelSizeX = 1.0 / lattice_.scaleX;
  corner.pixelSizeY = -1.0 / lattice_.scaleY;
  corner.left = lattice_.left - 0.5 * corner.pixelSizeX;
  corner.top = lattice_.top - 0.5 * corner.pixelSizeY;
  return corner;
}

bool MyFileImageTarget::SetTiffTags(TIFF* t) const {
  return SetGeoTiffTags(t, TiePlacement(), geoKeys_, metadata_.noData);
}

bool MyFileImageTarget::CommitTarget() {
  if (!HasImage()) return committed_;
  // The image, its world file and the files naming its system go in place
  // together; those of them this run does not write go.
  TargetFileSet files;
  const auto failWith = [&](const std::string& path) {
    SetFailureReason(path, errno);
    files.Discard();
    ReleaseImage();
    return false;
  };
  const auto stageText = [&](const std::string& place, const std::string& text) {
    const std::string temp = WriteTempSibling(place, text);
    if (!temp.empty()) files.Adopt(place, temp);
    return !temp.empty();
  };
  // The file of copied samples was begun while the warp ran.
  const bool streamed = streamed_.IsOpen();
  const std::string temp = streamed ? streamTemp_ : TempSiblingPath(path_);
  if (temp.empty()) return failWith(path_);
  files.Adopt(path_, temp);
  streamTemp_.clear();
  // A TIFF carries its facts as tags, other images in a .aux.xml beside them.
  bool tiff = true;
  if (CopiesTiffSamples()) {
    // Copied samples go out with their tags in one pass.
    const bool wrote = streamed ? streamed_.Finish(copied_.Data())
                                : WriteTiffCopy(temp, copyLayout_, copied_.Data(),
                                                [this](TIFF* t) { return SetTiffTags(t); });
    if (!wrote) return failWith(path_);
    ReleaseImage();
  } else {
    try {
      image_->syncPixels();
      pixels_ = nullptr;
      // A colour map holds 256 colours; with the background one more, the
      // library would change colours to fit, so the target stays full colour.
      if (paletted_ && ImageFormatFromPath(path_) != kImageJpeg && image_->totalColors() <= 256) {
        image_->type(Magick::PaletteType);
      }
      // GDAL and older readers take a BMP with the version 3 header, not the
      // version 5 one the library writes by default.
      const bool bmp = ImageFormatFromPath(path_) == kImageBmp;
      errno = 0;
      image_->write(bmp ? "BMP3:" + temp : temp);
    } catch (const std::exception&) {
      if (errno == 0) errno = EIO;
      return failWith(path_);
    }
    tiff = image_->magick() == "TIFF";
    ReleaseImage();
    if (tiff && !AddGeoTiffTags(temp, TiePlacement(), geoKeys_, metadata_.noData))
      return failWith(path_);
  }
  // World files place the centre of the first pixel.
  const std::string worldPath = WorldFilePath(path_);
  if (!worldPath.empty()) {
    WorldFile w;
    w.pixelSizeX = 1.0 / lattice_.scaleX;
    w.pixelSizeY = -1.0 / lattice_.scaleY;
    w.left = lattice_.left;
    w.top = lattice_.top;
    if (!stageText(worldPath, WorldFileText(w))) return failWith(worldPath);
  }
  // The system beside other images: a .prj beside the world file for ESRI
  // tools, an .aux.xml for GDAL (and so QGIS), which reads no .prj there.
  const auto stageOrDrop = [&](const std::string& place, const std::string& text) {
    if (text.empty()) files.Drop(place);
    return text.empty() || stageText(place, text);
  };
  if (!tiff && !worldPath.empty()) {
    const std::string prj = ImagePrjPath(path_);
    if (!stageOrDrop(prj, prjText_)) return failWith(prj);
  }
  // The .aux.xml of other images says what their tags would; beside a
  // GeoTIFF, only a system its keys cannot hold (a Swiss projection of the
  // user's own). One of an earlier run that this one does not write goes.
  ImageMetadata aux = tiff ? ImageMetadata{} : metadata_;
  if (!(tiff && KeysDescribe(geoKeys_))) aux.srs = PamSystem();
  const std::string auxPath = AuxXmlPath(path_);
  if (!stageOrDrop(auxPath, AuxXmlText(aux))) return failWith(auxPath);
  if (!files.Commit(failure_)) return false;
  committed_ = true;
  return true;
}

}  // namespace quarn
