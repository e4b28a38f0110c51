#pragma once
// The arithmetic of the preview maps, apart from the windows that use it:
// scale and size of a map, pixel of a point, placement on the screen, image
// scaling. Plain functions so the rules are tested without a display.
#include <memory>

#include "formats/myfile.h"

namespace quarn {

struct PreviewSize {
  int width = 0;
  int height = 0;
};

// Pixels per coordinate unit: the largest scale at which the extent fits
// maxWidth x maxHeight pixels. 1 for an extent without width or height.
double PreviewScale(const Extent& extent, int maxWidth, int maxHeight);

// Client size of the map: the extent at `scale`, truncated, at least 100 x 100.
PreviewSize PreviewClientSize(const Extent& extent, double scale);

// Pixel of the point (first, second) on a map of the extent at `scale`:
// column from the left, row from the top. Points on the maximum-first and
// minimum-second edges fall one pixel outside the truncated map and are
// kept on its last column and row; `mapSize` bounds both.
struct PreviewPixel {
  int column = 0;
  int row = 0;
};
PreviewPixel MapPosition(double first, double second, const Extent& extent, double scale,
                         const PreviewSize& mapSize);

// Top-left screen position of a preview frame of `size` (client size):
// against the right edge, a source at the top, a target at the bottom.
PreviewPixel PreviewPlacement(int screenWidth, int screenHeight, int border, int captionHeight,
                              const PreviewSize& size, bool isTarget);

// The largest size with the image's aspect ratio whose width and height fit
// the limits (an image grows as well as shrinks).
PreviewSize ScaledImageSize(int imageWidth, int imageHeight, int maxWidth, int maxHeight);

// A 16-bit channel as 8 bits: trunc((v + 1) / 256 - 1), at least 0.
int Channel16To8(int value);

// Calls `draw(first, second)` for every point the file delivers, in file
// order; `keepGoing` is asked every 5000 points and stops the pass when it
// answers false. False when the file could not be read from the start.
template <typename Draw, typename KeepGoing>
bool ForEachPreviewPoint(MyFile& reader, Draw&& draw, KeepGoing&& keepGoing);

}  // namespace quarn

#include "formats/gui/preview_geometry_impl.h"
