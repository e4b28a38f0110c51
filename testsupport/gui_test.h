#pragma once
// Helpers for tests that drive real wx windows under Xvfb.
#include <vector>

#include <wx/app.h>
#include <wx/window.h>

namespace quarn::testing {

// Lets pending events (layout, paint, posted commands) run.
inline void FlushEvents() {
  for (int i = 0; i < 5; ++i) {
    wxTheApp->ProcessPendingEvents();
    wxYield();
  }
}

// With QUARN_SCREENSHOT_DIR set, saves what `w` shows as NAME.png in that
// folder, for a look at the layout; tests never compare pictures. A window
// that is not shown (a dialog answered by wxTEST_DIALOG) is shown for it.
void Screenshot(wxWindow& w, const char* name);

// Puts a top-level window at the top left of a screen of `screen` pixels,
// as large as that screen allows (never below its minimum size), and lays
// it out.
void PlaceOnScreen(wxWindow& top, const wxSize& screen);

// The buttons below `top` (shown ones, toggle and bitmap buttons included) that do
// not lie wholly within the screen's top-left `screen` pixels or are cut by
// their parents; their labels or tool tips, for the failure message.
std::vector<wxString> ButtonsOffScreen(wxWindow& top, const wxSize& screen);

}  // namespace quarn::testing
