#pragma once
// A wx grid's view of one quarn-7 table: texts, labels and the look of a
// row come from the PointTableModel; nothing is stored twice.
#include <wx/grid.h>

#include "estimator/point_table_model.h"

namespace quarn::estimator {

class PointGridTable : public wxGridTableBase {
 public:
  explicit PointGridTable(PointTableModel& model) : model_(model) {}

  int GetNumberRows() override { return model_.RowCount(); }
  int GetNumberCols() override { return model_.ColCount(); }
  wxString GetValue(int row, int col) override;
  void SetValue(int row, int col, const wxString& value) override;
  bool IsEmptyCell(int row, int col) override;
  wxString GetColLabelValue(int col) override;
  // Residual rows flagged as likely gross errors are drawn in their colour.
  wxGridCellAttr* GetAttr(int row, int col, wxGridCellAttr::wxAttrKind kind) override;

  // Tells the grid that the model changed its rows or texts.
  void ModelChanged();

 private:
  PointTableModel& model_;
  int shownRows_ = 0;
  wxGridCellAttrPtr flagged_;
};

}  // namespace quarn::estimator
