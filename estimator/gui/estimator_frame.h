#pragma once
// The quarn-7 window: source, residual ("Gap") and target tables side by
// side, the command row above and the Helmert parameters below. The frame
// holds controls and state; estimation, file access and text rules are in
// quarn_estimator_model.
#include <optional>
#include <string>

#include <wx/frame.h>
#include <wx/grid.h>

#include "estimator/helmert_estimate.h"
#include "estimator/point_table_model.h"
#include "estimator/point_tables.h"

class wxBitmapButton;
class wxButton;
class wxChoice;
class wxConfigBase;
class wxMenuItem;
class wxRadioBox;
class wxStaticText;
class wxTextCtrl;

namespace quarn::estimator {

class PointGridTable;

enum class TableId { Source, Gap, Target };

class EstimatorFrame : public wxFrame {
 public:
  // `config`: where the window's place and size are kept between runs (not
  // owned); null remembers nothing.
  explicit EstimatorFrame(wxConfigBase* config = nullptr);
  ~EstimatorFrame() override;

  // Commands, as the buttons and menus run them.
  void Import(TableId side);
  void StartComputing();
  void AddRow();
  void DeleteRows();
  void Reset();
  void SaveResult();
  void SaveTable(TableId table);
  void SortTable(TableId table, bool reverse);
  void ShowAbout();

  // Reached by the tests.
  wxGrid* Grid(TableId table) const { return grids_[Index(table)]; }
  wxTextCtrl* ValueField(int i) const { return values_[i]; }  // dx dy dz rx ry rz s
  wxString DeviationText(int i) const;                        // "± ..." beside field i
  wxStaticText* DeviationLabel(int i) const { return deviations_[i]; }
  wxString StatisticsText() const;
  const std::optional<HelmertAccuracy>& Accuracy() const { return accuracy_; }
  wxRadioBox* RotationUnitBox() const { return rotUnit_; }
  wxRadioBox* SignBox() const { return sign_; }
  wxRadioBox* ScaleUnitBox() const { return scaleUnit_; }
  wxChoice* IterationsChoice() const { return iterations_; }
  bool Modified(TableId side) const { return modified_[Index(side)]; }
  bool TablesEditable() const { return editable_; }
  const SaveFormat& TableSaveFormat() const { return saveFormat_; }
  const std::optional<HelmertEstimate>& Estimate() const { return estimate_; }
  // The shown result no longer matches the tables (cells edited, rows
  // deleted or a point table sorted since it was computed).
  bool ResultOutdated() const { return outdated_; }
  bool CanSaveResult() const;
  bool CanDeleteRows() const;
  bool CanSaveTable(TableId table) const;
  bool CanSort(TableId table) const;
  bool CanReset() const;
  // What a finished cell edit does (the grid calls it after every change).
  void CellEdited(TableId table, int row, int col, const wxString& oldText);
  void SetCellLimit(long cells) { cellLimit_ = cells; }

 private:
  static int Index(TableId t) { return static_cast<int>(t); }
  wxGrid* MakeGrid(wxWindow* parent, TableId table);
  void ClearResults(int residualRows);
  void MarkOutdated();
  static int DefaultColumnWidth(TableId table, int col);
  void FitColumns(TableId table);
  void ShowEstimate();
  void ShowRotations();
  void ShowScale();
  void ShowValues(int first, int count);
  void LoadTable(TableId side, const TableImport& data);
  void PadTables();
  void AppendZeroRows(TableId side, int count);
  void UpdateCommands();
  PointTableModel& Model(TableId t) { return tables_[Index(t)]; }
  bool AskSavePath(const wxString& title, std::string& path);

  void OnCellLeftClick(wxGridEvent& event);
  void OnLabelLeftClick(wxGridEvent& event);
  void OnRangeSelected(wxGridRangeSelectEvent& event);
  void OnCellChanged(wxGridEvent& event);
  TableId TableOf(const wxObject* grid) const;

  wxConfigBase* config_ = nullptr;
  // The tables' contents; the grids are views of them.
  PointTableModel tables_[3] = {PointTableModel(PointTableKind::Points),
                                PointTableModel(PointTableKind::Residuals),
                                PointTableModel(PointTableKind::Points)};
  PointGridTable* views_[3] = {};  // owned by their grids
  wxGrid* grids_[3] = {};
  wxButton* importButtons_[3] = {};
  wxButton* saveButtons_[3] = {};
  wxButton* sortButtons_[3] = {};
  wxButton* sortReverseButtons_[3] = {};
  wxBitmapButton* saveResultButton_ = nullptr;
  wxBitmapButton* addRowButton_ = nullptr;
  wxBitmapButton* deleteRowButton_ = nullptr;
  wxBitmapButton* resetButton_ = nullptr;
  wxBitmapButton* startButton_ = nullptr;
  wxChoice* iterations_ = nullptr;
  wxTextCtrl* values_[7] = {};
  wxStaticText* deviations_[7] = {};
  wxStaticText* statistics_ = nullptr;
  wxRadioBox* rotUnit_ = nullptr;
  wxRadioBox* sign_ = nullptr;
  wxRadioBox* scaleUnit_ = nullptr;
  wxMenuItem* menuSaveResult_ = nullptr;
  wxMenuItem* menuReset_ = nullptr;
  wxMenuItem* menuAdd_ = nullptr;
  wxMenuItem* menuRemove_ = nullptr;

  // Per point side (Source, Target; the Gap slot is unused).
  std::string paths_[3];
  FieldChoice fields_[3];
  bool modified_[3] = {false, false, false};

  bool editable_ = true;
  bool outdated_ = false;
  wxColour valueColour_, labelColour_;
  long cellLimit_ = 5000;
  SaveFormat saveFormat_;
  std::optional<HelmertEstimate> estimate_;
  std::optional<HelmertAccuracy> accuracy_;
  double outlierLimit_ = kDefaultOutlierLimit;
  int pairsUsed_ = 0;     // pairs that entered the estimate
  int pairsOffered_ = 0;  // rows (or records) offered
  HelmertPresentation shown_;
  wxGrid* mirrorSource_ = nullptr;
  bool mirroring_ = false;  // guards the selections the mirror itself makes
  wxString oldCellText_;
};

}  // namespace quarn::estimator
