#pragma once
// "NTV2 file informations": the header of a loaded grid and of one sub-grid
// at a time, read-only.
#include <wx/dialog.h>

#include "geodesy/ntv2_grid.h"

class wxChoice;
class wxTextCtrl;

namespace quarn {

class DialogNTVinfo : public wxDialog {
 public:
  // `grid` must stay alive while the dialog is shown.
  DialogNTVinfo(wxWindow* parent, const Ntv2Grid& grid);

  void ShowSubGrid(int i);
  wxChoice* SubGridChoice() const { return choice_; }
  // 0..8 the grid definitions, in the dialog's order.
  wxTextCtrl* HeaderField(int i) const { return header_[i]; }
  // 0..10 the sub-grid definitions, in the dialog's order.
  wxTextCtrl* SubGridField(int i) const { return sub_[i]; }

 private:
  const Ntv2Grid& grid_;
  wxChoice* choice_ = nullptr;
  wxTextCtrl* header_[9] = {};
  wxTextCtrl* sub_[11] = {};
};

}  // namespace quarn
