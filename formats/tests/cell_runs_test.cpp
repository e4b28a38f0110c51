#include "formats/cell_runs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace quarn {
namespace {

constexpr int kWidth = 40;
constexpr int kHeight = 30;
const PixelLattice kLattice{100.0, 500.0, 0.5, 0.5};  // 2 units a pixel

// What the runs must give: each point in turn on the pixel nearest to it,
// clamped to the last column and row, a later point winning a pixel.
struct Placed {
  std::vector<int> pixels = std::vector<int>(kWidth * kHeight, -1);  // the point on each
  std::int64_t lowest = -1;
  bool ok = true;
};

Placed OneByOne(const PointBlock& row, int n) {
  Placed p;
  auto low = static_cast<std::uint64_t>(-1);
  for (int i = 0; i < n; ++i) {
    if (row.Failed(i)) continue;
    const double tx = (row.coords[2 * i] - kLattice.left) * kLattice.scaleX + 0.5;
    const double ty = (kLattice.top - row.coords[2 * i + 1]) * kLattice.scaleY + 0.5;
    if (!(tx >= 0.0 && ty >= 0.0)) {
      p.ok = false;
      continue;
    }
    const std::int64_t ix = tx < kWidth ? static_cast<std::int64_t>(tx) : kWidth - 1;
    const std::int64_t iy = ty < kHeight ? static_cast<std::int64_t>(ty) : kHeight - 1;
    const std::int64_t cell = iy * kWidth + ix;
    p.pixels[static_cast<std::size_t>(cell)] = i;
    low = std::min(low, static_cast<std::uint64_t>(cell));
  }
  p.lowest = static_cast<std::int64_t>(low);
  return p;
}

Placed ByRuns(const PointBlock& row, int n) {
  Placed p;
  std::vector<CellRun> runs;
  RowCellRuns(row, row.count, kLattice, kWidth, kHeight, runs);
  p.ok = PlaceRuns(
      runs, n,
      [&](std::size_t first, std::size_t cell, std::size_t count) {
        for (std::size_t k = 0; k < count; ++k) p.pixels[cell + k] = static_cast<int>(first + k);
      },
      p.lowest);
  return p;
}

// A row of `count` points: point i at position(i); NaN marks it failed.
PointBlock Row(int count, const std::function<void(int, double&, double&)>& position) {
  PointBlock row;
  row.count = count;
  row.coords.resize(2 * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) position(i, row.coords[2 * i], row.coords[2 * i + 1]);
  for (int i = 0; i < count; ++i) {
    if (std::isnan(row.coords[2 * i])) row.MarkFailed(i);
  }
  return row;
}

TEST(CellRuns, PlaceEveryPointAsOneByOne) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::mt19937 random(21);
  std::uniform_real_distribution<double> anywhere(60.0, 200.0), down(400.0, 560.0);
  const struct {
    std::string name;
    int count;
    std::function<void(int, double&, double&)> position;
  } rows[] = {
      // Along a row, a little larger and turned: pixels skipped, taken twice,
      // and the row crossing into the next.
      {"turned", 120,
       [](int i, double& x, double& y) {
         x = 100.3 + 1.93 * i;
         y = 470.2 - 0.09 * i;
       }},
      {"backwards", 60,
       [](int i, double& x, double& y) {
         x = 180.0 - 2.0 * i;
         y = 451.0;
       }},
      // Past the right and lower edges: clamped onto the last column and row.
      {"past the edges", 80,
       [](int i, double& x, double& y) {
         x = 150.0 + 2.0 * i;
         y = 450.0 - 1.5 * i;
       }},
      // Left of and above the target: missed, and the row is not ok.
      {"missed", 50,
       [](int i, double& x, double& y) {
         x = 60.0 + 2.0 * i;
         y = i < 25 ? 505.0 : 480.0;
       }},
      {"failed points", 70,
       [nan](int i, double& x, double& y) {
         x = i % 7 == 3 || (i > 30 && i < 36) ? nan : 102.0 + 2.0 * i;
         y = x != x ? nan : 480.0;
       }},
      {"scattered", 400,
       [&](int, double& x, double& y) {
         x = anywhere(random);
         y = down(random);
       }},
  };
  for (const auto& r : rows) {
    const PointBlock row = Row(r.count, r.position);
    // The whole row, and the first points only (a row longer than the image).
    for (const int n : {r.count, r.count / 3}) {
      const Placed want = OneByOne(row, n), got = ByRuns(row, n);
      EXPECT_EQ(got.pixels, want.pixels) << r.name << ", " << n << " points";
      EXPECT_EQ(got.lowest, want.lowest) << r.name << ", " << n << " points";
      EXPECT_EQ(got.ok, want.ok) << r.name << ", " << n << " points";
    }
  }
}

TEST(CellRuns, AStraightRowIsOneRun) {
  const PointBlock row = Row(40, [](int i, double& x, double& y) {
    x = 100.0 + 2.0 * i;
    y = 480.0;
  });
  std::vector<CellRun> runs;
  RowCellRuns(row, row.count, kLattice, kWidth, kHeight, runs);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].cell, 10 * kWidth);
  EXPECT_EQ(runs[0].first, 0);
  EXPECT_EQ(runs[0].count, 40);
}

}  // namespace
}  // namespace quarn
