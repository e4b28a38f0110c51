#include "common/window_geometry.h"

#include <algorithm>

namespace quarn {

namespace {

// One axis: the length within [minimum, room] (the minimum wins) and the
// start so the span lies within [origin, origin + room).
void FitAxis(int start, int length, int minimum, int origin, int room, int& outStart,
             int& outLength) {
  outLength = std::max(minimum, std::min(length, room));
  outStart = std::max(origin, std::min(start, origin + room - outLength));
}

}  // namespace

WindowRect FitOnScreen(const WindowRect& stored, int minWidth, int minHeight,
                       const WindowRect& screen) {
  WindowRect r;
  FitAxis(stored.x, stored.width, minWidth, screen.x, screen.width, r.x, r.width);
  FitAxis(stored.y, stored.height, minHeight, screen.y, screen.height, r.y, r.height);
  return r;
}

}  // namespace quarn
