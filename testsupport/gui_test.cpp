#include "testsupport/gui_test.h"

#include <algorithm>
#include <cstdlib>

#include <wx/bitmap.h>
#include <wx/anybutton.h>
#include <wx/tooltip.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/utils.h>

namespace quarn::testing {

void Screenshot(wxWindow& w, const char* name) {
  const char* dir = std::getenv("QUARN_SCREENSHOT_DIR");
  if (!dir) return;
  const bool wasShown = w.IsShown();
  if (!wasShown) w.Show();
  w.Raise();
  w.Refresh();
  w.Update();
  FlushEvents();
  wxMilliSleep(300);  // the window manager and the first paint
  FlushEvents();
  wxWindowDC dc(&w);
  const wxSize size = w.GetSize();
  wxBitmap bmp(size);
  wxMemoryDC mem(bmp);
  mem.Blit(0, 0, size.x, size.y, &dc, 0, 0);
  mem.SelectObject(wxNullBitmap);
  bmp.SaveFile(wxString(dir) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
  if (!wasShown) w.Hide();
}

void PlaceOnScreen(wxWindow& top, const wxSize& screen) {
  const wxSize min = top.GetMinSize();
  top.SetSize(0, 0, std::max(screen.x, min.x), std::max(screen.y, min.y));
  top.Layout();
  FlushEvents();
  // The window system confirms a new size a moment later; lay out again
  // with the size it settled on.
  wxMilliSleep(50);
  FlushEvents();
  top.Layout();
  FlushEvents();
}

namespace {

void CollectOffScreen(wxWindow& w, const wxRect& screen, std::vector<wxString>& out) {
  for (wxWindow* child : w.GetChildren()) {
    if (!child->IsShown() || child->IsTopLevel()) continue;
    // Push, toggle and bitmap buttons alike.
    if (auto* b = dynamic_cast<wxAnyButton*>(child)) {
      // Inside the screen and inside every parent up to the top window.
      bool inside = screen.Contains(b->GetScreenRect());
      for (wxWindow* p = b->GetParent(); inside && p && !p->IsTopLevel(); p = p->GetParent())
        inside = p->GetScreenRect().Contains(b->GetScreenRect());
      if (!inside) {
        wxString name = b->GetLabel();
        if (name.empty() && b->GetToolTip()) name = b->GetToolTip()->GetTip();
        out.push_back(name);
      }
    }
    CollectOffScreen(*child, screen, out);
  }
}

}  // namespace

std::vector<wxString> ButtonsOffScreen(wxWindow& top, const wxSize& screen) {
  std::vector<wxString> out;
  CollectOffScreen(top, wxRect(wxPoint(0, 0), screen), out);
  return out;
}

}  // namespace quarn::testing
