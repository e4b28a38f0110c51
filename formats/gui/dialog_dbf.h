#pragma once
// "dBase import" (which fields of a source table hold the coordinates) and
// "dBase export" (the layout of the target table). The rules live in
// formats/dbf_settings.h; this class only holds the controls.
#include <string>
#include <vector>

#include <wx/dialog.h>

#include "formats/dbf_settings.h"

class wxChoice;
class wxRadioButton;
class wxTextCtrl;

namespace quarn {

class MyFileDBF;

class DialogDBF : public wxDialog {
 public:
  // `path`: the table (import) or the target (export). `source`: the source
  // handler, whose table and coordinate fields an export starts from.
  DialogDBF(wxWindow* parent, const std::string& path, bool isTarget, bool heights,
            const MyFileDBF* source);

  // The record after OK; the caller copies it into the handler.
  const DbfSettings& Result() const { return result_; }

  // The OK rules: false (with a beep) when the input does not make a layout.
  bool Accept();

  // Import: the three coordinate choices (X, Y, height).
  wxChoice* ImportChoice(int i) const { return importChoice_[i]; }
  // Export: the mode buttons (New, Append, Replace), the name fields of New
  // and Append (row 0 or 1, column X, Y, Z) and the Replace choices.
  void SelectMode(int mode);
  wxRadioButton* ModeButton(int mode) const { return modes_[mode]; }
  wxTextCtrl* NameField(int row, int column) const { return names_[row][column]; }
  wxChoice* ReplaceChoice(int column) const { return replace_[column]; }

 private:
  void BuildImport(wxWindow* parent, wxSizer* top);
  void BuildExport(wxWindow* parent, wxSizer* top);
  void EnableRows();
  void OnNameText(wxTextCtrl* field);
  int SelectedMode() const;

  bool isTarget_;
  bool heights_;
  std::vector<DbfFieldInfo> sourceFields_;
  std::vector<DbfFieldInfo> numeric_;
  DbfSettings result_;
  wxChoice* importChoice_[3] = {};
  wxRadioButton* modes_[3] = {};
  wxTextCtrl* names_[2][3] = {};
  wxChoice* replace_[3] = {};
};

}  // namespace quarn
