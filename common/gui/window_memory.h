#pragma once
// Remembering a top-level window's place and size between runs, in the
// program's configuration store.
#include <wx/config.h>
#include <wx/toplevel.h>

namespace quarn {

// The per-user configuration file of `program`:
// $XDG_CONFIG_HOME/quarn/PROGRAM.conf (by default under ~/.config); its
// folder is created.
wxString UserConfigPath(const wxString& program);

// Puts `window` where `config` last saw it, kept on the screen and no
// smaller than its minimum size. False, with the window untouched, when
// nothing is stored.
bool RestoreWindowGeometry(wxTopLevelWindow& window, wxConfigBase& config);

// Stores the window's place and size; a maximised window keeps the place
// and size it had before and reopens maximised.
void SaveWindowGeometry(const wxTopLevelWindow& window, wxConfigBase& config);

}  // namespace quarn
