#pragma once
// The dialogs of tablora. Each holds its controls and applies the typing
// rules of cell_rules.h; the frame reads the results after OK. Controls are
// public so tests can fill them the way a user would.
#include <string>
#include <vector>

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/grid.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "tableviewer/table_model.h"

namespace quarn::tablora {

class TableGridTable;

// "Add field".
class AddFieldDialog : public wxDialog {
 public:
  explicit AddFieldDialog(wxWindow* parent);
  std::string FieldName() const;
  int TypeCode() const;
  int FieldWidth() const { return widthSpin->GetValue(); }
  int FieldDecimals() const;
  std::string DefaultText() const;  // empty unless the box is ticked

  wxTextCtrl* nameText;
  wxChoice* typeChoice;
  wxSpinCtrl* widthSpin;
  wxSpinCtrl* decimalsSpin;
  wxCheckBox* defaultCheck;
  wxTextCtrl* defaultText;

 private:
  void TypeOrSizeChanged();
  void CheckDefaultText();
  void OnOk(wxCommandEvent& event);
};

// "Modify": the new width and decimals of one field.
class DlgModify : public wxDialog {
 public:
  DlgModify(wxWindow* parent, int width, int decimals, bool decimalsUsable);
  wxSpinCtrl* widthSpin;
  wxSpinCtrl* decimalsSpin;
};

// "Rename": a new field name.
class DlgRename : public wxDialog {
 public:
  explicit DlgRename(wxWindow* parent);
  std::string NewName() const;
  wxTextCtrl* nameText;
};

// "Code": a new field derived from another through a value table.
class DlgCode : public wxDialog {
 public:
  DlgCode(wxWindow* parent, const TableModel& table, const TableGridTable& text);
  void Analyse();
  int SourceColumn() const { return sourceChoice->GetSelection(); }
  int TargetType() const;
  std::string TargetLabel() const;
  std::vector<CodeEntry> Entries() const;

  wxChoice* sourceChoice;
  wxTextCtrl* targetName;
  wxChoice* targetType;
  wxChoice* methodChoice;
  wxBitmapButton* analyseButton;
  wxGrid* valueGrid;

 private:
  void SourceChanged();
  void TargetNameChanged();
  void OnCodeChanged(wxGridEvent& event);
  void OnOk(wxCommandEvent& event);

  const TableModel& table_;
  const TableGridTable& text_;
  std::vector<std::string> sources_;  // the first column's texts as bytes
};

// Options ("Preview..."): the cell limit of the next load.
class DlgOptions : public wxDialog {
 public:
  DlgOptions(wxWindow* parent, long maxCells);
  long MaxCells() const;
  wxTextCtrl* limitText;

 private:
  long current_;
};

// "About Tablora".
class DlgAbout : public wxDialog {
 public:
  explicit DlgAbout(wxWindow* parent);
};

}  // namespace quarn::tablora
