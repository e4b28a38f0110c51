#pragma once
// "ASCII grid data": the header of an ARC/INFO ASCII grid and the clip
// limits of its run. The rules live in formats/arcgrid_settings.h.
#include <string>

#include <wx/dialog.h>

#include "formats/arcgrid_settings.h"

class wxCheckBox;
class wxTextCtrl;

namespace quarn {

class DialogArcGrid : public wxDialog {
 public:
  // `limits`: the main frame's clip limits, left, bottom, right, top.
  DialogArcGrid(wxWindow* parent, const std::string& path, bool clip, const double limits[4]);

  // Whether the six header lines were read (otherwise the record is empty).
  bool HeaderRead() const { return headerRead_; }
  // The record after OK: header values, clip flag and limits.
  const ArcGridSettings& Settings() const { return settings_; }

  // The OK rules: false (with a beep) when a limit is missing or not a number.
  bool Accept();
  // "Reset to full size".
  void ResetToFullSize();

  wxCheckBox* ClipBox() const { return clip_; }
  // Top, left, right, bottom, in the dialog's order.
  wxTextCtrl* LimitField(int i) const { return limits_[i]; }
  wxTextCtrl* SizeField() const { return size_; }
  wxTextCtrl* RowsField() const { return rows_; }
  wxTextCtrl* ColumnsField() const { return columns_; }
  wxTextCtrl* NoDataField() const { return noData_; }

 private:
  void ShowLimits(double left, double bottom, double right, double top);
  void EnableLimits(bool on);

  ArcGridSettings settings_;
  bool headerRead_ = false;
  wxCheckBox* clip_ = nullptr;
  wxTextCtrl* limits_[4] = {};
  wxTextCtrl* size_ = nullptr;
  wxTextCtrl* rows_ = nullptr;
  wxTextCtrl* columns_ = nullptr;
  wxTextCtrl* noData_ = nullptr;
};

}  // namespace quarn
