#pragma once
// TIFF to TIFF without the image library: a warp by nearest pixel copies
// each pixel's samples as they are, so a TIFF target can be written with
// libtiff from pixels read with libtiff, in the source's sample type. That
// holds a pixel in its own 1 to 8 bytes rather than the library's 8, and
// writes the GeoTIFF tags with the pixels.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <tiffio.h>

#include "common/safe_replace.h"
#include "formats/tiff_rows.h"

namespace quarn {

// What a TIFF target takes over from its TIFF source.
struct TiffCopyLayout {
  int width = 0;
  int height = 0;
  std::uint16_t bits = 0;         // 8 or 16
  std::uint16_t bands = 0;        // samples per pixel
  std::uint16_t photometric = 0;  // PHOTOMETRIC_MINISBLACK or PHOTOMETRIC_RGB
  std::uint16_t compression = COMPRESSION_NONE;
  std::uint16_t predictor = PREDICTOR_NONE;
  std::vector<std::uint16_t> extraSamples;  // what each band beyond the colours is
  bool hasResolution = false;
  float xResolution = 0.0f, yResolution = 0.0f;
  std::uint16_t resolutionUnit = RESUNIT_INCH;

  std::size_t PixelBytes() const { return static_cast<std::size_t>(bands) * (bits / 8); }
  // Bands that are colours: 1 grey, 3 RGB.
  int ColourBands() const { return photometric == PHOTOMETRIC_RGB ? 3 : 1; }
};

// True, with the layout, when the TIFF at `path` can be copied that way:
// unsigned 8 or 16-bit grey or RGB samples, any extra bands said so, no
// colour map, rows from the top left, in a compression libtiff both decodes
// and encodes without loss. Others go through the image library.
bool ReadTiffCopyLayout(const std::string& path, TiffCopyLayout& out);

// Writes a TIFF of a layout from pixels held whole (height rows of width
// pixels, PixelBytes() each, samples in the machine's byte order), strip by
// strip: a strip goes out once its rows are final, so the file is written
// while the pixels still change further down. Failures leave errno saying
// why.
class TiffCopyWriter {
 public:
  // Creates `path` with the layout's tags and those `addTags` sets.
  bool Open(const std::string& path, const TiffCopyLayout& layout,
            const std::function<bool(TIFF*)>& addTags);
  bool IsOpen() const { return tiff_ != nullptr; }
  // Rows from the top whose strips are written: they may not change.
  int RowsWritten() const;
  // Writes the strips not written yet that lie wholly above row `row`.
  bool WriteRowsAbove(const unsigned char* pixels, int row);
  // Writes the remaining strips and the directory, and closes the file.
  bool Finish(const unsigned char* pixels);
  // Closes the file unfinished.
  void Abandon();

 private:
  TiffHandle tiff_;
  TiffCopyLayout layout_;
  std::size_t rowBytes_ = 0;
  int rowsPerStrip_ = 1;
  int nextStrip_ = 0;
  std::vector<unsigned char> scratch_;  // a strip for the encoder
  EarlyWriteBack writeBack_;
};

// The whole TIFF at once.
bool WriteTiffCopy(const std::string& path, const TiffCopyLayout& layout,
                   const unsigned char* pixels, const std::function<bool(TIFF*)>& addTags);

}  // namespace quarn
