#pragma once
// "Projection parameters (source)" / "(target)": a side's projection set and
// its offset-and-scaling set. Works on copies; the caller applies the result
// only after OK. The rules live in params/dialog_projection_model.h.
#include <vector>

#include <wx/dialog.h>

#include "engine/settings.h"
#include "params/dialog_projection_model.h"
#include "params/gui/filtered_choice.h"

class wxChoice;
class wxRadioButton;
class wxTextCtrl;

namespace quarn {

// The dialog's input for one side; `showOffsets` is allowPre (source) or
// allowPost (target).
ProjectionDialogInput ProjectionDialogInputFrom(const SystemSide& side, bool isTarget,
                                                bool showOffsets);
// Stores an accepted result in the side: its lists and selected set.
void ApplyProjectionDialogResult(const ProjectionDialogResult& result, SystemSide& side);

class DialogProjection : public wxDialog {
 public:
  DialogProjection(wxWindow* parent, ProjectionDialogInput input);

  // Valid after ShowModal() returned wxID_OK (or Accept() returned true).
  const ProjectionDialogResult& Result() const { return result_; }
  const ProjectionDialogModel& Model() const { return model_; }

  // The OK button: false (with a beep when a field is wrong) keeps it open.
  bool Accept();
  void ChoosePredefined();
  void ChooseUser();
  void SelectSet(int setIndex);  // an index into the list, whatever the choice shows

  wxTextCtrl* ParameterField(int i) const { return params_.at(static_cast<size_t>(i)); }
  wxTextCtrl* NameField() const { return name_; }
  wxChoice* SetChoice() const { return choice_; }
  // Narrows the set choice by name or EPSG code as the user types.
  wxTextCtrl* SearchField() const { return search_; }
  wxRadioButton* PredefinedButton() const { return predefined_; }
  wxRadioButton* UserButton() const { return user_; }
  // Offset fields: 0, 1 offsets; 2, 3 scales. Null when not shown.
  wxTextCtrl* OffsetField(int i) const { return offsets_[i]; }

 private:
  void BuildProjection(wxWindow* parent, wxSizer* sizer);
  void BuildOffsets(wxWindow* parent, wxSizer* sizer);
  void ReadFieldsIntoModel();
  void ShowModel();

  ProjectionDialogModel model_;
  ProjectionDialogResult result_;
  std::vector<wxTextCtrl*> params_;
  wxTextCtrl* name_ = nullptr;
  wxChoice* choice_ = nullptr;
  FilteredChoice sets_;
  wxTextCtrl* search_ = nullptr;
  wxRadioButton* predefined_ = nullptr;
  wxRadioButton* user_ = nullptr;
  wxTextCtrl* offsets_[4] = {};
};

}  // namespace quarn
