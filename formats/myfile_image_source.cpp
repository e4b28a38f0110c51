/*
 * Serves a placed image as the source of a warp. Each pixel row is one read step, whose points are
 * the pixel centres, and the outline traces the image's outer edges so a target can be sized
 * before any row is read. Magick++ pixels are loaded on first use by Pixels or RowPixels and
 * dropped by ReleasePixels. After CarrySamples succeeds, ReadPoint also copies each row's raw TIFF
 * samples from the open TiffRows, and Close frees both.
 */
#include "formats/myfile_image_source.h"

#include <Magick++.h>

#include <cmath>
#include <utility>

namespace quarn {

ImageColour ImageTargetBackground(const ImageColour& configured, MyFileImageSource& source) {
  if (!source.IsValid() || !source.Placement().hasNoData) return configured;
  // The value is clamped and then truncated: a no-data value of 300 gives 255, -5 gives 0, and
  // 12.7 gives 12.
  const int grey = static_cast<int>(std::fmin(255.0, std::fmax(0.0, source.Placement().noData)));
  return {grey, grey, grey};
}

MyFileImageSource::MyFileImageSource(std::string path, int format)
    : PlacedImageSource(kFileImage, std::move(path)), format_(format) {}

MyFileImageSource::~MyFileImageSource() = default;

void MyFileImageSource::Close(bool) {
  ReleasePixels();
  samples_.reset();
}

bool MyFileImageSource::CarrySamples() {
  if (!IsValid()) return false;
  auto rows = std::make_unique<TiffRows>();
  // The TIFF's rows must match the placed size, or samples would not line up with the centres
  // ReadPoint writes; on failure samples_ is left untouched.
  if (!rows->Open(path_, nullptr, TiffBands::kAll) || rows->Width() != Placement().width ||
      rows->Height() != Placement().height) {
    return false;
  }
  samples_ = std::move(rows);
  return true;
}

bool MyFileImageSource::ReadPoint(int index, PointBlock& block, bool) {
  // A reused block keeps its row of positions at its length, not zeroed
  // first: every value is written below, and rows are read in turn.
  std::vector<double> positions = std::move(block.coords);
  block.Clear();
  if (!IsValid() || index < 0 || index >= Placement().height) return false;
  const ImagePlacement& p = Placement();
  const int w = p.width;
  // Positions are stored as interleaved x,y pairs, two doubles per pixel.
  positions.resize(2 * static_cast<std::size_t>(w));
  block.coords = std::move(positions);
  std::vector<double>& c = block.coords;
  const double y = p.CentreY(index);
  for (int i = 0; i < w; ++i) {
    c[2 * static_cast<std::size_t>(i)] = p.CentreX(i);
    c[2 * static_cast<std::size_t>(i) + 1] = y;
  }
  block.count = w;
  if (samples_) {
    const unsigned char* row = samples_->RowSamples(index);
    // The positions are already filled, but the step reports failure when the row cannot be
    // decoded.
    if (!row) return false;
    block.samples.assign(row, row + static_cast<std::size_t>(w) * samples_->PixelBytes());
  }
  return true;
}

bool MyFileImageSource::ReadOutline(PointBlock& block) {
  block.Clear();
  if (!IsValid()) return false;
  const ImagePlacement& p = Placement();
  std::vector<double>& c = block.coords;
  const int w = p.width, h = p.height;
  const double left = p.left, top = p.top, right = p.Right(), bottom = p.Bottom();
  c.reserve(2 * static_cast<std::size_t>(2 * w + 2 * h));
  auto add = [&c](double x, double y) {
    c.push_back(x);
    c.push_back(y);
  };
  // Side counts are w-1, h, w-2 and h-1, so for w=3 and h=2 this gives 2+2+1+1 = 6 = 2w+2h-4
  // points, with no corner repeated.
  for (int i = 0; i <= w - 2; ++i) add(left + i * p.pixelSizeX, top);
  for (int k = 0; k <= h - 1; ++k) add(right, top + k * p.pixelSizeY);
  for (int b = w - 2; b >= 1; --b) add(right - b * p.pixelSizeX, bottom);
  for (int l = 0; l <= h - 2; ++l) add(left, bottom - l * p.pixelSizeY);
  block.count = static_cast<int>(c.size() / 2);
  return true;
}

const Magick::Image* MyFileImageSource::Pixels() {
  if (!image_ && IsValid()) image_ = LoadImagePixels(path_, Placement().width, Placement().height);
  return image_.get();
}

const Magick::PixelPacket* MyFileImageSource::RowPixels(int row) {
  if (!Pixels() || row < 0 || row >= Placement().height) return nullptr;
  try {
    // getConstPixels can throw on a read error, which is turned into a null row here.
    return image_->getConstPixels(0, row, static_cast<std::size_t>(Placement().width), 1);
  } catch (const std::exception&) {
    return nullptr;
  }
}

void MyFileImageSource::ReleasePixels() { image_.reset(); }

}  // namespace quarn
