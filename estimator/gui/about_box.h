#pragma once
#include <wx/dialog.h>

namespace quarn::estimator {

// "About QUARN-7": picture, version, credits and the maker's web site.
class DialogAbout7 : public wxDialog {
 public:
  explicit DialogAbout7(wxWindow* parent);
};

wxString VersionLine7();  // "QUARN-7  R0.10"

}  // namespace quarn::estimator
