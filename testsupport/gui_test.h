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

}  // namespace quarn::testing
