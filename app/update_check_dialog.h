#pragma once
// The "Update QUARN" dialog of "Look for updates...".
#include <string>

class wxWindow;

namespace quarn {

// Shows "Trying to establish connection..." and returns at once; the dialog
// asks the site beside the window, shows the outcome when it comes (within
// the check's deadline) and stays until "Close". Network failures only change
// the text and the picture.
void ShowUpdateDialog(wxWindow* parent, const std::string& site);

}  // namespace quarn
