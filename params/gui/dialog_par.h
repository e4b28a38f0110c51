#pragma once
// "Datum parameters": the datum shift (database entry, NTv2 grid or typed-in
// seven parameters) and the two ellipsoids. Works on copies; the caller
// applies Result() only after OK. The rules live in params/dialog_par_model.h.
#include <string>

#include <wx/dialog.h>

#include "engine/datum_choice.h"
#include "engine/settings.h"
#include "params/dialog_par_model.h"
#include "params/gui/filtered_choice.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxRadioBox;
class wxRadioButton;
class wxStaticBoxSizer;
class wxStaticText;
class wxTextCtrl;

namespace quarn {

class DialogPar : public wxDialog {
 public:
  DialogPar(wxWindow* parent, DatumDialogInput input);

  // Valid after ShowModal() returned wxID_OK (or Accept() returned true).
  const DatumDialogResult& Result() const { return result_; }
  const DatumDialogModel& Model() const { return model_; }

  // The OK button: reads the fields, runs the checks; false keeps the dialog open.
  bool Accept();
  // The other buttons and reactions, also for tests.
  void SelectMode(DatumMode mode);
  void ChooseDatum(int index);
  void ChooseEllipsoid(int side, int index);
  void Reverse();
  void Reset();
  bool BrowseGrid(const std::string& path);  // after the file dialog
  void ShowGridInfo();

  wxRadioButton* ModeButton(DatumMode mode) const { return modes_[static_cast<int>(mode)]; }
  wxChoice* RegionChoice() const { return region_; }
  wxChoice* DatumChoice(int side) const { return datumChoice_[side]; }
  wxChoice* EllipsoidChoice(int side) const { return ellipsoidChoice_[side]; }
  // Narrow the three datum choices (area, datum or EPSG code) and the two
  // ellipsoid choices (name or EPSG code) as the user types.
  wxTextCtrl* DatumSearchField() const { return datumSearch_; }
  wxTextCtrl* EllipsoidSearchField() const { return ellipsoidSearch_; }
  wxCheckBox* ConnectBox() const { return connect_; }
  wxCheckBox* BinaryBox() const { return binary_; }
  wxTextCtrl* GridPathField() const { return gridPath_; }
  wxTextCtrl* GridDatumField(int side) const { return gridDatum_[side]; }
  wxTextCtrl* GridTypeField() const { return gridType_; }
  wxTextCtrl* GridScaleField() const { return gridScale_; }
  wxTextCtrl* UserRegionField() const { return userRegion_; }
  wxTextCtrl* UserDatumField(int side) const { return userDatum_[side]; }
  wxTextCtrl* UserEllipsoidField(int side) const { return userEllipsoid_[side]; }
  wxTextCtrl* EllipsoidField(int side, int i) const { return ellipsoidValue_[side][i]; }
  wxTextCtrl* ValueField(int v) const { return values_[v]; }
  // Method, sign convention, rotation unit, scale unit, scale method.
  wxRadioBox* RadioBox(int i) const { return radios_[i]; }

 private:
  void BuildControls();
  void ReadFieldsIntoModel();
  void ShowModel();
  void ShowMode();
  void FillDatumChoices();

  std::string folder_;
  DatumDialogModel model_;
  DatumDialogResult result_;

  wxRadioButton* modes_[3] = {};
  wxWindow* gridPanel_ = nullptr;
  wxWindow* gridInfoPanel_ = nullptr;
  wxWindow* sevenPanel_ = nullptr;
  wxWindow* databasePanel_ = nullptr;
  wxStaticBoxSizer* paramBox_ = nullptr;
  wxWindow* userPanel_ = nullptr;
  wxCheckBox* binary_ = nullptr;
  wxTextCtrl* gridPath_ = nullptr;
  wxButton* browse_ = nullptr;
  wxTextCtrl* gridDatum_[2] = {};
  wxChoice* region_ = nullptr;
  wxCheckBox* connect_ = nullptr;
  wxChoice* datumChoice_[2] = {};
  wxChoice* ellipsoidChoice_[2] = {};
  FilteredChoice regionFilter_, datumFilter_[2], ellipsoidFilter_[2];
  wxTextCtrl* datumSearch_ = nullptr;
  wxTextCtrl* ellipsoidSearch_ = nullptr;
  wxStaticText* ellipsoidChoiceLabel_[2] = {};
  wxTextCtrl* userRegion_ = nullptr;
  wxTextCtrl* userDatum_[2] = {};
  wxTextCtrl* userEllipsoid_[2] = {};
  wxStaticText* userEllipsoidLabel_[2] = {};
  wxStaticBoxSizer* ellipsoidBox_[2] = {};
  wxStaticText* secondAxisLabel_[2] = {};
  wxTextCtrl* ellipsoidValue_[2][2] = {};
  wxTextCtrl* gridType_ = nullptr;
  wxTextCtrl* gridScale_ = nullptr;
  wxTextCtrl* values_[kDatumValueCount] = {};
  wxRadioBox* radios_[5] = {};
  wxButton* reset_ = nullptr;
};

}  // namespace quarn
