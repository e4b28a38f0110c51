#include "testsupport/gui_test.h"

#include <cstdlib>

#include <wx/bitmap.h>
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

}  // namespace quarn::testing
