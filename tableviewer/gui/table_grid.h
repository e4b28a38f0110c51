#pragma once
// The wx grid's view of the open table: values, labels and the per-column
// look come from TableDocument; nothing is stored twice.
#include <vector>

#include <wx/grid.h>

#include "tableviewer/table_document.h"

namespace quarn::tablora {

class TableGridTable : public wxGridTableBase {
 public:
  explicit TableGridTable(TableDocument& doc) : doc_(doc) {}

  int GetNumberRows() override { return doc_.table().RowCount(); }
  int GetNumberCols() override { return doc_.table().ColCount(); }
  wxString GetValue(int row, int col) override;
  void SetValue(int row, int col, const wxString& value) override;
  bool IsEmptyCell(int row, int col) override;
  wxString GetColLabelValue(int col) override;
  bool CanHaveAttributes() override { return true; }
  wxGridCellAttr* GetAttr(int row, int col, wxGridCellAttr::wxAttrKind kind) override;

  // The shown text of a cell (numbers follow the column's width and decimals).
  wxString GetDisplayValue(int row, int col);
  // Rebuilds the per-column look after types, widths or read-only mode changed.
  void RefreshAttrs();

  // Cell text between the file's bytes and the screen.
  wxString ToScreen(const std::string& bytes) const;
  std::string ToBytes(const wxString& text) const;

 private:
  TableDocument& doc_;
  std::vector<wxGridCellAttrPtr> colAttrs_;
};

}  // namespace quarn::tablora
