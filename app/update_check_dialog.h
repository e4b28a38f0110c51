#pragma once
// The "Update QUARN" dialog of "Look for updates...".
#include <string>

class wxWindow;

namespace quarn {

// Shows "Trying to establish connection...", asks the site, then shows the
// outcome modally until "Close". Network failures only change the text and
// the picture.
void ShowUpdateDialog(wxWindow* parent, const std::string& site);

}  // namespace quarn
