#pragma once
// Large pixel areas of ImageMagick in transparent huge pages, faulted in at
// once. A 4000 x 4000 image holds 128 MB of 16-bit pixels; taken page fault
// by page fault in 4 KiB pages they cost more than reading and warping the
// image, in 2 MiB pages almost nothing.

namespace quarn {

// Installs the allocator before the first image is made; later calls do
// nothing. Small requests keep going to posix_memalign.
void UseHugePagesForPixelAreas();

}  // namespace quarn
