#include "common/gui/window_memory.h"

#include <filesystem>
#include <system_error>

#include <wx/display.h>
#include <wx/utils.h>

#include "common/window_geometry.h"

namespace quarn {

namespace {

constexpr const char* kX = "/Window/X";
constexpr const char* kY = "/Window/Y";
constexpr const char* kWidth = "/Window/Width";
constexpr const char* kHeight = "/Window/Height";
constexpr const char* kMaximised = "/Window/Maximized";

WindowRect FromWx(const wxRect& r) { return {r.x, r.y, r.width, r.height}; }

}  // namespace

wxString UserConfigPath(const wxString& program) {
  wxString base;
  if (!wxGetEnv("XDG_CONFIG_HOME", &base) || base.empty()) base = wxGetHomeDir() + "/.config";
  std::error_code ec;
  std::filesystem::create_directories(std::string((base + "/quarn").fn_str()), ec);
  return base + "/quarn/" + program + ".conf";
}

bool RestoreWindowGeometry(wxTopLevelWindow& window, wxConfigBase& config) {
  long x = 0, y = 0, width = 0, height = 0;
  if (!config.Read(kX, &x) || !config.Read(kY, &y) || !config.Read(kWidth, &width) ||
      !config.Read(kHeight, &height)) {
    return false;
  }
  // The screen the stored place lies on; the first one when it is gone.
  int display = wxDisplay::GetFromPoint(wxPoint(int(x), int(y)));
  if (display == wxNOT_FOUND) display = 0;
  const wxRect area = wxDisplay(unsigned(display)).GetClientArea();
  const wxSize min = window.GetMinSize();
  const WindowRect r = FitOnScreen({int(x), int(y), int(width), int(height)}, min.x, min.y,
                                   FromWx(area));
  window.SetSize(r.x, r.y, r.width, r.height);
  if (config.ReadBool(kMaximised, false)) window.Maximize();
  return true;
}

void SaveWindowGeometry(const wxTopLevelWindow& window, wxConfigBase& config) {
  const bool maximised = window.IsMaximized();
  config.Write(kMaximised, maximised);
  if (!maximised) {
    const wxRect r = window.GetRect();
    config.Write(kX, long(r.x));
    config.Write(kY, long(r.y));
    config.Write(kWidth, long(r.width));
    config.Write(kHeight, long(r.height));
  }
  config.Flush();
}

}  // namespace quarn
