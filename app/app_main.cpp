// quarn: the main window. It takes no arguments.
#include <filesystem>

#include <wx/app.h>
#include <wx/fileconf.h>
#include <wx/image.h>

#include "app/main_frame.h"

namespace {

// The per-user configuration: $XDG_CONFIG_HOME/quarn/quarn.conf (or ~/.config).
wxString ConfigPath() {
  wxString base;
  if (!wxGetEnv("XDG_CONFIG_HOME", &base) || base.empty()) {
    base = wxGetHomeDir() + "/.config";
  }
  std::error_code ec;
  std::filesystem::create_directories(std::string((base + "/quarn").fn_str()), ec);
  return base + "/quarn/quarn.conf";
}

class MyApp : public wxApp {
 public:
  bool OnInit() override {
    if (argc > 1) return false;  // no arguments: anything else ends the program at once
    SetAppName("quarn");
    wxInitAllImageHandlers();
    wxConfigBase::Set(new wxFileConfig("quarn", wxEmptyString, ConfigPath(), wxEmptyString,
                                       wxCONFIG_USE_LOCAL_FILE));
    auto* frame = new quarn::MainFrame(argv[0]);  // owned by wx, deleted when closed
    frame->Show();
    return true;
  }
  // wx would print its usage text for an argument; we end silently instead.
  bool OnCmdLineParsed(wxCmdLineParser&) override { return true; }
  void OnInitCmdLine(wxCmdLineParser&) override {}
};

}  // namespace

wxIMPLEMENT_APP(MyApp);
