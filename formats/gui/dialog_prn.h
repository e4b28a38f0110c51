#pragma once
// "ASCII table settings": the fixed-column layout of a source or target
// table. The field rules live in formats/prn_settings.h.
#include <string>
#include <vector>

#include <wx/dialog.h>

#include "formats/prn_settings.h"

class wxCheckBox;
class wxListBox;
class wxStaticText;
class wxTextCtrl;

namespace quarn {

class DialogPRN : public wxDialog {
 public:
  // `record`: the handler's settings or null. `decimals`: the target's
  // decimal places for its output formats.
  DialogPRN(wxWindow* parent, const std::string& path, const PrnSettings* record, bool isTarget,
            int decimals);

  // The record after OK; the caller copies it into the handler (and, with
  // saveAsDefault, into the defaults).
  const PrnSettings& Result() const { return result_; }

  // The OK rules: false (with a beep) keeps the dialog open.
  bool Accept();

  // Value v: 0 X/Lon, 1 Y/Lat, 2 Z/Height.
  wxTextCtrl* ColumnField(int v) const { return column_[v]; }
  wxTextCtrl* LengthField(int v) const { return length_[v]; }
  wxStaticText* CurrentLabel(int v) const { return current_[v]; }
  wxCheckBox* ZBox() const { return useZ_; }
  wxTextCtrl* FirstLineField() const { return firstLine_; }
  wxCheckBox* CommaBox() const { return comma_; }
  wxCheckBox* DefaultBox() const { return saveDefault_; }
  wxListBox* Preview() const { return preview_; }

 private:
  void OnNumberText(wxTextCtrl* field);
  void UpdateCurrent();
  void EnableZ();
  PrnDialogFields ReadFields() const;

  bool isTarget_;
  int decimals_;
  std::vector<std::string> lines_;  // single-byte, as in the file
  PrnSettings result_;
  wxListBox* preview_ = nullptr;
  wxStaticText* current_[3] = {};
  wxTextCtrl* column_[3] = {};
  wxTextCtrl* length_[3] = {};
  wxCheckBox* useZ_ = nullptr;
  wxTextCtrl* firstLine_ = nullptr;
  wxCheckBox* comma_ = nullptr;
  wxCheckBox* saveDefault_ = nullptr;
};

}  // namespace quarn
