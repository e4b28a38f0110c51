// Where a window reopens: its stored place and size brought onto the screen.
#include "common/window_geometry.h"

#include <gtest/gtest.h>

namespace quarn {
namespace {

bool operator==(const WindowRect& a, const WindowRect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

TEST(FitOnScreen, KeepsTheWindowWholeOnTheScreen) {
  const WindowRect screen{0, 30, 1024, 738};  // below a panel
  const struct {
    const char* what;
    WindowRect stored;
    WindowRect fitted;
  } cases[] = {
      {"on the screen: unchanged", {100, 80, 800, 600}, {100, 80, 800, 600}},
      {"right of the screen", {3000, 80, 800, 600}, {224, 80, 800, 600}},
      {"left of and above it", {-500, -40, 800, 600}, {0, 30, 800, 600}},
      {"from a larger screen", {10, 40, 1900, 1000}, {0, 30, 1024, 738}},
      {"below the minimum", {100, 80, 50, 20}, {100, 80, 640, 480}},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(FitOnScreen(c.stored, 640, 480, screen) == c.fitted) << c.what;
  }
  // A minimum larger than the screen wins; the window starts at its top left.
  EXPECT_TRUE(FitOnScreen({300, 300, 100, 100}, 1200, 800, screen) ==
              (WindowRect{0, 30, 1200, 800}));
}

}  // namespace
}  // namespace quarn
