#pragma once
// The values of a TIFF's first band, row by row, read with libtiff whatever
// the layout (strips or tiles, interleaved or planar bands, any compression
// libtiff decodes) and with the samples' own type: integers with their
// sign, floats as floats. The image library would scale them to colours.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <tiffio.h>

namespace quarn {

struct TiffCloser {
  void operator()(TIFF* t) const noexcept {
    if (t) TIFFClose(t);
  }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// libtiff complains about every tag it does not know; the readers decide
// themselves what is usable.
class QuietTiff {
 public:
  QuietTiff() : warning_(TIFFSetWarningHandler(nullptr)), error_(TIFFSetErrorHandler(nullptr)) {}
  ~QuietTiff() {
    TIFFSetWarningHandler(warning_);
    TIFFSetErrorHandler(error_);
  }
  QuietTiff(const QuietTiff&) = delete;
  QuietTiff& operator=(const QuietTiff&) = delete;

 private:
  TIFFErrorHandler warning_;
  TIFFErrorHandler error_;
};

// The sample type of a TIFF's pixels.
struct TiffSampleType {
  int bits = 0;    // BitsPerSample
  int format = 0;  // a SampleFormat code (kSampleSigned, ...)
  int bands = 0;   // SamplesPerPixel
};

// Reads the sample type tags; false when the file is no readable TIFF or
// its SampleFormat is none this program knows (complex numbers, void).
bool ReadTiffSampleType(const std::string& path, TiffSampleType& out);
// The same of an open TIFF's current directory.
bool ReadTiffSampleType(TIFF* t, TiffSampleType& out);

// Why an image cannot be warped to an image target: a TIFF whose samples
// are signed, floating point or wider than 16 bits would come out as
// colours, its values lost. Empty when it can (and for other formats,
// whose samples are 8 or 16-bit colours).
std::string ImageSampleRefusal(const std::string& path);

// Which samples of each pixel TiffRows keeps.
enum class TiffBands { kFirst, kAll };

class TiffRows {
 public:
  // False, with the reason in `why` where there is one, when the file does
  // not open as a TIFF or its samples are of a type a grid cannot hold.
  // With kAll, planar bands are interleaved pixel by pixel.
  bool Open(const std::string& path, std::string* why, TiffBands bands = TiffBands::kFirst);
  void Close();

  int Width() const { return width_; }
  int Height() const { return height_; }
  const TiffSampleType& Type() const { return type_; }

  // The first band's values of row `row` (0 = top), Width() of them; rows
  // may come in any order, the strip or tile row last read is kept.
  bool ReadRow(int row, std::vector<double>& values);
  // The samples of row `row` as decoded (the machine's byte order), pixel
  // after pixel: PixelBytes() each, Width() pixels; null when the row
  // cannot be read. Valid until the next read.
  const unsigned char* RowSamples(int row);
  std::size_t PixelBytes() const { return pixelBytes_; }

 private:
  bool LoadBand(int band);

  TiffHandle tiff_;
  int width_ = 0;
  int height_ = 0;
  TiffSampleType type_;
  bool tiled_ = false;
  bool planar_ = false;
  int planes_ = 1;       // planar bands read per row band: all of them for kAll
  int blockWidth_ = 0;   // tile width, or the image width for strips
  int blockHeight_ = 0;  // tile height or rows per strip
  int loadedBand_ = -1;  // the band of blocks (strip, or row of tiles) in buffer_
  std::vector<unsigned char> buffer_;
  std::vector<unsigned char> plane_;  // one planar band's blocks, before interleaving
  std::size_t rowBytes_ = 0;          // bytes of one buffered row
  std::size_t pixelBytes_ = 0;        // bytes from one pixel's first sample to the next
};

}  // namespace quarn
