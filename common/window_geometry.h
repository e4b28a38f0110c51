#pragma once
// Where a top-level window reopens: its stored place and size, brought onto
// the screen it will show on and never below the window's minimum size.
namespace quarn {

struct WindowRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// `stored` fitted to `screen` (the usable area): each side no larger than the
// area and no smaller than the minimum, then moved so the whole window lies
// on the area (its top left corner when it is larger than the area).
WindowRect FitOnScreen(const WindowRect& stored, int minWidth, int minHeight,
                       const WindowRect& screen);

}  // namespace quarn
