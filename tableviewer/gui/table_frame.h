#pragma once
// tablora's one window: picture buttons, the field type legend and the grid
// around a TableDocument, with the menus and commands of the viewer.
#include <map>
#include <vector>

#include <wx/bmpbuttn.h>
#include <wx/config.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/panel.h>

#include "tableviewer/table_document.h"

namespace quarn::tablora {

class TableGridTable;

enum CommandId {
  kIdOpen = wxID_HIGHEST + 1,
  kIdSave,
  kIdSaveAs,
  kIdQuit,
  kIdFitView,
  kIdFieldAdd,
  kIdFieldRemove,
  kIdFieldRename,
  kIdFieldResize,
  kIdFieldCode,
  kIdSort,
  kIdSortReverse,
  kIdRecordAdd,
  kIdRecordRemove,
  kIdOptions,
  kIdAbout,
  // buttons
  kIdButtonOpen,
  kIdButtonSave,
  kIdButtonAddRecord,
  kIdButtonAddField,
  kIdButtonRemove,
  kIdButtonSort,
  kIdButtonSortReverse,
  kIdButtonFitView,
};

class TableFrame : public wxFrame {
 public:
  // `config`: where the window's place and size are kept between runs (not
  // owned); null remembers nothing.
  explicit TableFrame(wxConfigBase* config = nullptr);
  ~TableFrame() override;

  // Puts the window where the user left it last time; false when nothing
  // is remembered.
  bool RestoreGeometry();

  // Table model hooks.
  bool LoadTable(const wxString& path);
  int SaveTable(const wxString& path);
  void SetModified(bool flag);
  void UpdateCommandStates();

  // Editing commands.
  void AddField();
  void AddRecord();
  void RemoveSelected();
  void RenameField();
  void ResizeField();
  void SortRecords(bool reverse);
  void CodeField();

  // Application commands.
  void Open();
  void Save();
  void SaveAs();
  void FitView();
  // A column as wide as its texts, up to a cap (long texts show in a tip).
  void SizeColumnToText(int col);
  void Options();
  void About();
  // Asks "Save %s?" when the table is modified; false when the user cancels
  // (or a save the user asked for failed).
  bool SavePrompt();

  TableDocument& document() { return doc_; }
  wxGrid* grid() { return grid_; }
  // The full text of a cell its column is too narrow to show, else nothing.
  wxString CellTip(int row, int col);
  // Whether the menu item or button `id` is enabled.
  bool IsCommandEnabled(int id) const;

 private:
  void BuildMenus();
  wxPanel* BuildPanel();
  void ResetGrid();
  void GridMessage(int message, int pos, int count);
  void AfterColumnsChanged();
  int SelectedColumn() const;
  // Ends a cell edit in progress so its text reaches the table.
  void CommitEdit();  // the one selected column, or -1
  void OnCellChanged(wxGridEvent& event);
  void OnClose(wxCloseEvent& event);

  wxConfigBase* config_ = nullptr;
  TableDocument doc_;
  TableGridTable* table_ = nullptr;  // owned by the grid
  wxPanel* panel_ = nullptr;
  wxGrid* grid_ = nullptr;
  std::map<int, wxBitmapButton*> buttons_;
};

}  // namespace quarn::tablora
