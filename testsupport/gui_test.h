#pragma once
// Helpers for tests that drive real wx windows under Xvfb.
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

}  // namespace quarn::testing
