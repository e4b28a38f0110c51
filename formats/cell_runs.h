#pragma once
// Where an image target puts the transformed pixels of a row: runs of
// pixels that land on consecutive target pixels, so that the writer copies
// a run at once instead of a pixel at a time.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/myfile.h"

namespace quarn {

// The cell of a run of points left of or above the target.
constexpr std::int64_t kMissedCell = -2;

// The target pixel (index row by row) nearest to each of the first `n`
// transformed pixel positions of a row, on a `width` x `height` lattice, as
// runs of points on consecutive pixels. A point without a position has
// none; points left of or above the target make runs on kMissedCell.
void RowCellRuns(const PointBlock& points, int n, const PixelLattice& l, int width, int height,
                 std::vector<CellRun>& runs);

// Puts the first `n` points of a row on their cells, run by run in the
// order of the points, so that a later point on a cell wins as it would one
// by one: put(first, cell, count). Keeps the lowest cell taken in `lowest`
// (-1: none). False when a point lies left of or above the target.
template <typename Put>
bool PlaceRuns(const std::vector<CellRun>& runs, int n, const Put& put, std::int64_t& lowest) {
  bool ok = true;
  auto low = static_cast<std::uint64_t>(-1);
  for (const CellRun& run : runs) {
    if (run.first >= n) break;
    if (run.cell == kMissedCell) {
      ok = false;
      continue;
    }
    const int count = std::min(run.count, n - run.first);
    put(static_cast<std::size_t>(run.first), static_cast<std::size_t>(run.cell),
        static_cast<std::size_t>(count));
    low = std::min(low, static_cast<std::uint64_t>(run.cell));
  }
  lowest = static_cast<std::int64_t>(low);
  return ok;
}

}  // namespace quarn
