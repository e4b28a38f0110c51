#pragma once
// quarn's main window: file types and files, both coordinate systems, the
// datum shift, the single point section, the start row and the log. The
// rules are in app/app_model.h and the engine; this class holds controls.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <wx/dialog.h>
#include <wx/frame.h>

#include "app/app_model.h"
#include "engine/settings.h"
#include "formats/myfile.h"

class wxButton;
class wxChoice;
class wxConfigBase;
class wxPanel;
class wxStaticBoxSizer;
class wxStaticText;
class wxTextCtrl;
class wxToggleButton;
class wxBoxSizer;
class wxDialog;
class wxMenuItem;

namespace quarn {

class MyFrame : public wxFrame {
 public:
  enum MenuId {
    kIdLoadSettings = wxID_HIGHEST + 1,
    kIdSaveSettings,
    kIdOptionsMain,
    kIdOptionsLayout,
    kIdOptionsFile,
    kIdResetAll,
    kIdAngleCalculator,
    kIdUpdates,
  };

  // `config`: the configuration store to read and write (not owned); null
  // uses the application's per-user store.
  explicit MyFrame(const wxString& programPath, wxConfigBase* config = nullptr);
  ~MyFrame() override;

  // --- Commands (the controls' handlers call these; tests too) -------------
  void AddInfo(const wxString& message);
  void CheckReadiness();
  void UpdateSinglePointSection();
  void RunCommand(const std::string& line);
  void PlaceDialog(int mode, wxDialog& dialog);

  void ChooseSourceFileType(int type);
  // Sets a side's coordinate type and opens its parameter dialog as a click would.
  void ChooseProjectionType(bool target, int type);
  void EditProjectionParameters(bool target);
  void EditTransformationParameters();
  void SelectSource();
  void SelectTarget();
  // The layout dialog for an ASCII table; null when the user cancels.
  // "Save as default" updates `savedLayout`.
  std::unique_ptr<MyFile> ChooseAsciiLayout(bool isTarget, const std::string& path,
                                            std::optional<PrnSettings>& savedLayout);
  // The field dialog for a dBase table; null when the user cancels.
  std::unique_ptr<MyFile> ChooseDbfFields(bool isTarget, const std::string& path);
  void ShowFirstCoordinates(bool target);
  void ShowBoundingBox(bool target);
  void StartTransformation();
  void LoadTransformationSettings();
  void SaveTransformationSettings();
  void ResetAllSettings();
  void ShowAbout();

  // The file dialogs: folder to start in, wildcard, open or save, the filter
  // index (in and out), the chosen path. Tests put their own chooser here.
  using FileChooser = std::function<bool(const wxString& folder, const wxString& wildcard, bool open,
                                         int& filterIndex, wxString& path)>;
  void SetFileChooser(FileChooser chooser) { fileChooser_ = std::move(chooser); }

  // --- State, for the window's own helpers and tests ------------------------
  TransformationSettings& Settings() { return settings_; }
  const AppConfig& Config() const { return config_; }
  const std::string& DatabaseFolder() const { return databaseFolder_; }
  MyFile* SourceFile() const { return source_.get(); }
  MyFile* TargetFile() const { return target_.get(); }
  bool AngleCalculatorFound() const { return !angleCalculator_.empty(); }

  wxChoice* SourceTypeChoice() const { return sourceType_; }
  wxChoice* TargetTypeChoice() const { return targetType_; }
  wxChoice* ProjectionChoice(bool target) const { return projection_[target]; }
  wxTextCtrl* ParametersField(bool target) const { return parameters_[target]; }
  wxTextCtrl* DatumField() const { return datum_; }
  wxTextCtrl* DatumNameField(bool target) const { return datumName_[target]; }
  wxTextCtrl* EllipsoidField(bool target) const { return ellipsoid_[target]; }
  wxTextCtrl* PathField(bool target) const { return path_[target]; }
  wxTextCtrl* PointInput(int i) const { return pointIn_[i]; }
  wxTextCtrl* PointOutput(int i) const { return pointOut_[i]; }
  wxStaticText* PointInputLabel(int i) const { return pointInLabel_[i]; }
  wxTextCtrl* PreviewField(bool target, int i) const { return previewField_[target][i]; }
  wxButton* StartButton() const { return start_; }
  wxPanel* StartRow() const { return startRow_; }
  wxButton* EditProjectionButton(bool target) const { return editProjection_[target]; }
  wxButton* EditDatumButton() const { return editDatum_; }
  wxButton* BrowseButton(bool target) const { return browse_[target]; }
  wxToggleButton* PreviewToggle(bool target) const { return previewToggle_[target]; }
  wxButton* FirstCoordinatesButton(bool target) const { return firstCoordinates_[target]; }
  wxTextCtrl* LogField() const { return log_; }
  bool SinglePointShown() const;

 private:
  void BuildMenu();
  void BuildPanel();
  wxStaticBoxSizer* BuildFileSection(bool target);
  wxStaticBoxSizer* BuildPreviewSection(bool target);
  wxStaticBoxSizer* BuildProjectionSection(bool target);
  void ReadConfiguration();
  void WriteConfiguration();
  void LoadDatabases();
  // "Reload" and "Reset all settings": the log names the files without their folder.
  void ReloadDatabases();
  void DetectAngleCalculator();
  void StartAngleCalculator();
  void Relayout();
  void RefreshFileButtons();
  void RefreshProjectionButtons();
  void ShowSideParameters(bool target);
  void ShowSettingsSummary();
  void ClearPointOutput();
  // The "Datum parameters" field and both sides' "Datum:" and "Ellipsoid:" fields.
  void ClearDatumSummary();
  void ShowLogSection(bool show);
  // The "Options" menu dialogs.
  void ShowLayoutOptions();
  void ShowFileOptions();
  void ShowMainOptions();
  void OnPointInput(int i);
  void OnLogText();
  // The file dialog; `path` gets the chosen file, `directory` its folder.
  bool ChooseFile(std::string& directory, int fileType, bool open, int* filterIndex,
                  std::string& path);
  std::string SettingsDialogFolder() const;
  int SourceFileType() const;
  bool SinglePointMode() const { return SourceFileType() == kFileSinglePoint; }
  void Log(const std::string& utf8OrFileBytes);

  FileChooser fileChooser_;
  wxConfigBase* store_ = nullptr;
  AppConfig config_;
  TransformationSettings settings_;
  std::string databaseFolder_;
  wxString programPath_;
  std::string angleCalculator_;
  long angleCalculatorPid_ = -1;
  std::unique_ptr<MyFile> source_;
  std::unique_ptr<MyFile> target_;
  int filterIndex_[kFileTypeCount] = {-1, -1, -1, -1, -1, -1, -1, -1};
  bool clip_ = false;
  double clipLimits_[4] = {0, 0, 0, 0};
  bool startEnabled_ = false;
  bool settingLog_ = false;
  bool fileMenuDisabled_ = false;
  bool lastSectionShown_ = false;
  bool lastHeightsShown_ = false;
  char lastLabelLetter_ = 0;

  wxPanel* panel_ = nullptr;
  wxBoxSizer* panelSizer_ = nullptr;
  wxMenuItem* loadItem_ = nullptr;
  wxMenuItem* saveItem_ = nullptr;
  wxChoice* sourceType_ = nullptr;
  wxChoice* targetType_ = nullptr;
  wxStaticBoxSizer* fileSection_[2] = {};
  wxStaticBoxSizer* previewSection_[2] = {};
  wxTextCtrl* path_[2] = {};
  wxButton* browse_[2] = {};
  wxToggleButton* previewToggle_[2] = {};
  wxButton* showMap_[2] = {};
  wxButton* firstCoordinates_[2] = {};
  wxButton* boundingBox_[2] = {};
  wxTextCtrl* previewField_[2][4] = {};
  wxChoice* projection_[2] = {};
  wxTextCtrl* parameters_[2] = {};
  wxButton* editProjection_[2] = {};
  wxTextCtrl* datum_ = nullptr;
  wxButton* editDatum_ = nullptr;
  wxTextCtrl* datumName_[2] = {};
  wxStaticText* ellipsoidLabel_[2] = {};
  wxTextCtrl* ellipsoid_[2] = {};
  wxStaticBoxSizer* pointSection_ = nullptr;
  wxStaticText* pointInLabel_[3] = {};
  wxTextCtrl* pointIn_[3] = {};
  wxStaticText* pointOutLabel_[3] = {};
  wxTextCtrl* pointOut_[3] = {};
  wxPanel* startRow_ = nullptr;
  wxStaticText* startTrailer_ = nullptr;
  wxButton* start_ = nullptr;
  wxStaticBoxSizer* logSection_ = nullptr;
  wxTextCtrl* log_ = nullptr;
};

// The About box.
class DialogAbout : public wxDialog {
 public:
  explicit DialogAbout(wxWindow* parent);
};

}  // namespace quarn
