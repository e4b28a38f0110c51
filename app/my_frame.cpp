/*
 * Builds and runs the main window of a coordinate transformation program. It lays out a panel of
 * sections for file types, source and target files with previews, projections, datum, single point
 * input, a start row and a log, and hands user actions to engine functions such as ReadinessCheck,
 * StartTransformation and the settings file readers and writers. The shared state is `settings_`
 * (the transformation settings), `config_` (persisted options) and the `source_`/`target_` files.
 * After almost every change the code calls RefreshFileButtons and CheckReadiness, so the enabled
 * controls and the start button follow the current state. Sections are shown and hidden through
 * `panelSizer_` and then refitted with Relayout. Lines typed into the log are parsed and run as
 * commands.
 */
#include "app/my_frame.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include <wx/artprov.h>
#include <wx/busyinfo.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/config.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stdpaths.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/utils.h>

#include "app/dialog_progress.h"
#include "app/gui_reporter.h"
#include "app/options_dialogs.h"
#include "app/update_check.h"
#include "app/update_check_dialog.h"
#include "common/gui/map_icon.h"
#include "common/gui/wxtext.h"
#include "engine/selftest.h"
#include "engine/start_transformation.h"
#include "formats/gui/dialog_arcgrid.h"
#include "formats/gui/dialog_bingrid2.h"
#include "formats/gui/dialog_dbf.h"
#include "formats/gui/dialog_prn.h"
#include "formats/gui/preview_frame.h"
#include "formats/myfile_arcgrid.h"
#include "formats/myfile_ascii.h"
#include "formats/myfile_bingrid.h"
#include "formats/myfile_dbf.h"
#include "formats/myfile_image.h"
#include "formats/myfile_shp.h"
#include "formats/myfile_spring.h"
#include "geodesy/coord_types.h"
#include "params/database.h"
#include "params/gui/dialog_par.h"
#include "params/gui/dialog_projection.h"

namespace quarn {

namespace {

// Index into every per-side array (`path_`, `browse_`, `previewSection_`, and so on); source is
// slot 0 and target is slot 1.
constexpr int kSource = 0;
constexpr int kTarget = 1;

// An empty path is never a folder. The error_code overload makes a missing or unreadable path
// return false instead of throwing.
bool IsFolder(const std::string& p) {
  std::error_code ec;
  return !p.empty() && std::filesystem::is_directory(p, ec);
}

// True only for a regular file that the current user may execute; it serves as the test predicate
// passed to FindAngleCalculator.
bool IsExecutableFile(const std::string& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}

// Builds the string from the buffer's data and length, so the UTF-8 bytes are copied exactly,
// including any embedded NUL.
std::string ToUtf8(const wxString& s) {
  const wxScopedCharBuffer b = s.utf8_str();
  return std::string(b.data(), b.length());
}

// Paths travel as the file system's bytes (UTF-8 on Linux).
std::string PathBytes(const wxString& s) { return std::string(s.fn_str()); }
// Inverse of PathBytes: turns file-system bytes back into display text through the file-name
// converter.
wxString PathText(const std::string& s) { return wxString(s.c_str(), *wxConvFileName); }

// Every value field in the panel is created here with a fixed width. A read-only field gets
// wxTE_READONLY, and FieldBackground gives editable and read-only fields different colours.
wxTextCtrl* Field(wxWindow* parent, bool editable, int width = 150) {
  auto* f = new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(width, -1),
                           editable ? 0 : wxTE_READONLY);
  f->SetBackgroundColour(FieldBackground(editable));
  return f;
}

// Push button that carries a stock art bitmap next to its label.
wxButton* ArtButton(wxWindow* parent, const wxString& label, const wxArtID& art) {
  auto* b = new wxButton(parent, wxID_ANY, label);
  b->SetBitmap(wxArtProvider::GetBitmap(art, wxART_BUTTON));
  return b;
}

// Adapts a wxConfigBase to the ConfigStore callbacks used by ReadAppConfig and WriteAppConfig. A
// null config returns the default-constructed store with no callbacks set. Strings pass through
// PathBytes/PathText, so stored folders keep their file-system bytes. The lambdas capture the raw
// pointer, so the store must not outlive the config.
ConfigStore StoreOf(wxConfigBase* c) {
  ConfigStore s;
  if (!c) return s;
  s.readInt = [c](const char* k, long& v) { return c->Read(k, &v); };
  // Returns false and leaves `v` untouched when the key is missing, so the caller's default
  // survives.
  s.readString = [c](const char* k, std::string& v) {
    wxString text;
    if (!c->Read(k, &text)) return false;
    v = PathBytes(text);
    return true;
  };
  s.writeInt = [c](const char* k, long v) { c->Write(k, v); };
  s.writeString = [c](const char* k, const std::string& v) { c->Write(k, PathText(v)); };
  return s;
}

// An unset variable yields an empty string, so callers treat unset and empty alike.
std::string Environment(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace

// The style has no resize border, so the user cannot resize the frame; its size comes only from
// Relayout fitting it to the shown sections. Without a passed config the global one is used, and
// WriteConfiguration still checks for null.
MyFrame::MyFrame(const wxString& programPath, wxConfigBase* config)
    : wxFrame(nullptr, wxID_ANY, kFrameTitle, wxPoint(50, 50), wxSize(799, 603),
              wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxCLIP_CHILDREN),
      store_(config ? config : wxConfigBase::Get()),
      programPath_(programPath) {
  // Every file dialog in the window goes through this callback. `filter` is in and out: a negative
  // value keeps the dialog's default filter, and on OK it receives the chosen index. On cancel it
  // returns false and leaves `filter` and `path` untouched.
  fileChooser_ = [this](const wxString& folder, const wxString& wildcard, bool open, int& filter,
                        wxString& path) {
    wxFileDialog dialog(this, wxEmptyString, folder, wxEmptyString, wildcard,
                        open ? (wxFD_OPEN | wxFD_FILE_MUST_EXIST) : (wxFD_SAVE | wxFD_OVERWRITE_PROMPT));
    if (filter >= 0) dialog.SetFilterIndex(filter);
    if (dialog.ShowModal() != wxID_OK) return false;
    filter = dialog.GetFilterIndex();
    path = dialog.GetPath();
    return true;
  };
  SetIcon(MapIcon());
  BuildMenu();
  BuildPanel();
  // Must follow BuildPanel, because reading the configuration may log warnings into `log_`.
  ReadConfiguration();
  SetTitle(kFrameTitle);
  // Must follow BuildMenu, because a missing calculator relabels and disables its menu item.
  DetectAngleCalculator();
  // Uses `databaseFolder_`, which ReadConfiguration has just chosen.
  LoadDatabases();
  RefreshFileButtons();
  RefreshProjectionButtons();
  CheckReadiness();
  // The log group is hidden through both its static box and its sizer, following the saved showLog
  // option, before the first fit.
  logSection_->GetStaticBox()->Show(config_.showLog);
  panelSizer_->Show(logSection_, config_.showLog, true);
  Relayout();
}

MyFrame::~MyFrame() {
  // Ends the calculator started from this window; only the last recorded pid is killed.
  if (angleCalculatorPid_ > 0) wxKill(angleCalculatorPid_, wxSIGTERM);
  // Runs while the frame still exists, so its final position is saved.
  WriteConfiguration();
}

// --- Building -----------------------------------------------------------------

void MyFrame::BuildMenu() {
  auto* project = new wxMenu;
  // The load and save items are kept so CheckReadiness and the disable-file-menu command can grey
  // them later.
  loadItem_ = project->Append(kIdLoadSettings, "Load transformation settings...\tCtrl-O");
  saveItem_ = project->Append(kIdSaveSettings, "Save transformation settings...\tCtrl-S");
  project->AppendSeparator();
  project->Append(wxID_EXIT, "Quit\tCtrl-Q");
  auto* options = new wxMenu;
  options->Append(kIdOptionsMain, "Main transformation settings...");
  options->Append(kIdOptionsLayout, "Layout settings...");
  options->Append(kIdOptionsFile, "File specific settings...");
  options->AppendSeparator();
  options->Append(kIdResetAll, "Reset all settings");
  auto* help = new wxMenu;
  help->Append(kIdAngleCalculator, "Angle calculator...\tC");
  help->AppendSeparator();
  help->Append(kIdUpdates, "Look for updates...");
  help->AppendSeparator();
  help->Append(wxID_ABOUT, "About");
  auto* bar = new wxMenuBar;
  bar->Append(project, "Project");
  bar->Append(options, "Options");
  bar->Append(help, "?");
  SetMenuBar(bar);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { ShowMainOptions(); }, kIdOptionsMain);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { ShowLayoutOptions(); }, kIdOptionsLayout);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { ShowFileOptions(); }, kIdOptionsFile);

  Bind(wxEVT_MENU, [this](wxCommandEvent&) { LoadTransformationSettings(); }, kIdLoadSettings);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { SaveTransformationSettings(); }, kIdSaveSettings);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { Close(true); }, wxID_EXIT);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { ResetAllSettings(); }, kIdResetAll);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { StartAngleCalculator(); }, kIdAngleCalculator);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { ShowAbout(); }, wxID_ABOUT);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) {
    // The update site comes from the global config, not `store_`, and falls back to
    // kDefaultUpdateSite.
    const wxString site = wxConfigBase::Get()->Read(kUpdateSiteKey, kDefaultUpdateSite);
    ShowUpdateDialog(this, site.utf8_string());
  }, kIdUpdates);
}

// One side's file row: a read-only path field, a browse button and a preview toggle. All of them
// are children of the static box, so hiding the box hides them too.
wxStaticBoxSizer* MyFrame::BuildFileSection(bool target) {
  const int s = target ? kTarget : kSource;
  auto* box = new wxStaticBoxSizer(wxHORIZONTAL, panel_, target ? "Filename (target)" : "Filename (source)");
  wxWindow* p = box->GetStaticBox();
  path_[s] = Field(p, false, 420);
  browse_[s] = ArtButton(p, "Browse...", wxART_FILE_OPEN);
  previewToggle_[s] = new wxToggleButton(p, wxID_ANY, "Show/Hide preview");
  box->Add(path_[s], 1, wxALIGN_CENTER_VERTICAL | wxALL, 4);
  box->Add(browse_[s], 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
  box->Add(previewToggle_[s], 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
  browse_[s]->Bind(wxEVT_BUTTON, [this, target](wxCommandEvent&) {
    if (target) SelectTarget(); else SelectSource();
  });
  previewToggle_[s]->Bind(wxEVT_TOGGLEBUTTON, [this, s](wxCommandEvent&) {
    // Recursive show or hide of the matching preview group; the toggle's state is what
    // ChooseSourceFileType later uses to decide whether that group may reappear.
    panelSizer_->Show(previewSection_[s], previewToggle_[s]->GetValue(), true);
    RefreshFileButtons();  // showing the group showed every button in it
    Relayout();
  });
  return box;
}

// One side's preview tools in a 2x5 grid. Row one holds the first coordinates, and row two holds
// the bounding box. Each row has two value fields split by "/" and ends with a spacer. Fields 0
// and 1 take the first pair and fields 2 and 3 the second; ShowFirstCoordinates and
// ShowBoundingBox rely on this order.
wxStaticBoxSizer* MyFrame::BuildPreviewSection(bool target) {
  const int s = target ? kTarget : kSource;
  auto* box = new wxStaticBoxSizer(wxHORIZONTAL, panel_, "Preview");
  wxWindow* p = box->GetStaticBox();
  showMap_[s] = new wxButton(p, wxID_ANY, "Show map...");
  firstCoordinates_[s] = new wxButton(p, wxID_ANY, "Show first coordinates");
  boundingBox_[s] = new wxButton(p, wxID_ANY, "Calculate bounding box");
  for (auto& f : previewField_[s]) f = Field(p, false, 110);
  auto* grid = new wxFlexGridSizer(2, 5, 4, 4);
  grid->Add(firstCoordinates_[s], 0, wxEXPAND);
  grid->Add(previewField_[s][0]);
  grid->Add(new wxStaticText(p, wxID_ANY, "/"), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(previewField_[s][1]);
  grid->AddSpacer(1);
  grid->Add(boundingBox_[s], 0, wxEXPAND);
  grid->Add(previewField_[s][2]);
  grid->Add(new wxStaticText(p, wxID_ANY, "/"), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(previewField_[s][3]);
  grid->AddSpacer(1);
  box->Add(showMap_[s], 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
  box->Add(grid, 0, wxALL, 4);
  firstCoordinates_[s]->Bind(wxEVT_BUTTON, [this, target](wxCommandEvent&) { ShowFirstCoordinates(target); });
  boundingBox_[s]->Bind(wxEVT_BUTTON, [this, target](wxCommandEvent&) { ShowBoundingBox(target); });
  showMap_[s]->Bind(wxEVT_BUTTON, [this, target](wxCommandEvent&) {
    // Reads the side's file at click time, so it always works on the file chosen last. With no
    // file the click does nothing, and the map size comes from the layout options.
    MyFile* file = target ? target_.get() : source_.get();
    WxPreviewFactory factory;
    if (file) file->ShowMap(factory, this, config_.mapWidth, config_.mapHeight);
  });
  return box;
}

wxStaticBoxSizer* MyFrame::BuildProjectionSection(bool target) {
  const int s = target ? kTarget : kSource;
  auto* box = new wxStaticBoxSizer(wxVERTICAL, panel_, target ? "Projection (target)" : "Projection (source)");
  wxWindow* p = box->GetStaticBox();
  projection_[s] = new wxChoice(p, wxID_ANY);
  // Adds every coordinate type in order, so a choice index equals the type number.
  // ChooseProjectionType and ShowSettingsSummary pass indices and types interchangeably.
  for (int t = 0; t < kCoordTypeCount; ++t) projection_[s]->Append(FromFileBytes(CoordTypeLongName(t)));
  box->Add(projection_[s], 0, wxEXPAND | wxALL, 4);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(p, wxID_ANY, "Parameters:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  parameters_[s] = Field(p, false);
  row->Add(parameters_[s], 1, wxALIGN_CENTER_VERTICAL);
  box->Add(row, 0, wxEXPAND | wxALL, 4);
  // Enabled or disabled by RefreshProjectionButtons according to the side's type and the pre/post
  // switches.
  editProjection_[s] = ArtButton(p, "Edit projection parameters...", wxART_EDIT);
  box->Add(editProjection_[s], 0, wxALIGN_RIGHT | wxALL, 4);
  projection_[s]->Bind(wxEVT_CHOICE, [this, target](wxCommandEvent& e) {
    ChooseProjectionType(target, e.GetSelection());
  });
  editProjection_[s]->Bind(wxEVT_BUTTON, [this, target](wxCommandEvent&) { EditProjectionParameters(target); });
  return box;
}

void MyFrame::BuildPanel() {
  panel_ = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);
  panelSizer_ = new wxBoxSizer(wxVERTICAL);

  auto* types = new wxBoxSizer(wxHORIZONTAL);
  auto* srcType = new wxStaticBoxSizer(wxVERTICAL, panel_, "Filetype (source)");
  sourceType_ = new wxChoice(srcType->GetStaticBox(), wxID_ANY);
  // Adds every file type in order, so the selection index is the file type id that SourceFileType
  // returns. The target choice stays empty until ChooseSourceFileType fills it with the one
  // matching type.
  for (int t = 0; t < kFileTypeCount; ++t) sourceType_->Append(wxString(std::string(FileTypeName(t))));
  srcType->Add(sourceType_, 0, wxEXPAND | wxALL, 4);
  auto* tgtType = new wxStaticBoxSizer(wxVERTICAL, panel_, "Filetype (target)");
  targetType_ = new wxChoice(tgtType->GetStaticBox(), wxID_ANY);
  tgtType->Add(targetType_, 0, wxEXPAND | wxALL, 4);
  types->Add(srcType, 1, wxEXPAND | wxRIGHT, 4);
  types->Add(tgtType, 1, wxEXPAND | wxLEFT, 4);
  panelSizer_->Add(types, 0, wxEXPAND | wxALL, 4);
  sourceType_->Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) { ChooseSourceFileType(e.GetSelection()); });

  // Adds each side's file row directly above its preview row, source first; the sizer order sets
  // the panel's top-to-bottom layout.
  for (bool target : {false, true}) {
    const int s = target ? kTarget : kSource;
    fileSection_[s] = BuildFileSection(target);
    previewSection_[s] = BuildPreviewSection(target);
    panelSizer_->Add(fileSection_[s], 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 4);
    panelSizer_->Add(previewSection_[s], 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 4);
  }

  auto* projections = new wxBoxSizer(wxHORIZONTAL);
  projections->Add(BuildProjectionSection(false), 1, wxEXPAND | wxRIGHT, 4);
  projections->Add(BuildProjectionSection(true), 1, wxEXPAND | wxLEFT, 4);
  panelSizer_->Add(projections, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 4);

  auto* datumBox = new wxStaticBoxSizer(wxVERTICAL, panel_, "Datum parameters");
  wxWindow* dp = datumBox->GetStaticBox();
  auto* datumRow = new wxBoxSizer(wxHORIZONTAL);
  datum_ = Field(dp, false);
  editDatum_ = ArtButton(dp, "Edit transformation parameters...", wxART_EDIT);
  datumRow->Add(datum_, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  datumRow->Add(editDatum_, 0, wxALIGN_CENTER_VERTICAL);
  datumBox->Add(datumRow, 0, wxEXPAND | wxALL, 4);
  auto* sides = new wxBoxSizer(wxHORIZONTAL);
  // Per-side column showing the datum name and ellipsoid. The ellipsoid label is kept so
  // CheckReadiness can grey it together with its field.
  for (int s : {kSource, kTarget}) {
    auto* side = new wxStaticBoxSizer(wxVERTICAL, dp, s == kSource ? "Source" : "Target");
    wxWindow* sp = side->GetStaticBox();
    // Two columns with 4 vertical and 6 horizontal gap; the growable second column lets the fields
    // stretch.
    auto* grid = new wxFlexGridSizer(2, 4, 6);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(sp, wxID_ANY, "Datum:"), 0, wxALIGN_CENTER_VERTICAL);
    datumName_[s] = Field(sp, false);
    grid->Add(datumName_[s], 1, wxEXPAND);
    ellipsoidLabel_[s] = new wxStaticText(sp, wxID_ANY, "Ellipsoid:");
    grid->Add(ellipsoidLabel_[s], 0, wxALIGN_CENTER_VERTICAL);
    ellipsoid_[s] = Field(sp, false);
    grid->Add(ellipsoid_[s], 1, wxEXPAND);
    side->Add(grid, 0, wxEXPAND | wxALL, 4);
    sides->Add(side, 1, wxEXPAND | (s == kSource ? wxRIGHT : wxLEFT), 4);
  }
  datumBox->Add(sides, 0, wxEXPAND | wxALL, 4);
  panelSizer_->Add(datumBox, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 4);
  editDatum_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EditTransformationParameters(); });

  pointSection_ = new wxStaticBoxSizer(wxHORIZONTAL, panel_, "Single point transformation");
  wxWindow* pp = pointSection_->GetStaticBox();
  for (int s : {kSource, kTarget}) {
    auto* side = new wxStaticBoxSizer(wxVERTICAL, pp, s == kSource ? "Source" : "Target");
    wxWindow* sp = side->GetStaticBox();
    auto* grid = new wxFlexGridSizer(2, 4, 6);
    grid->AddGrowableCol(1);
    // Three rows per side. The labels start from the set for type 2 and UpdateSinglePointSection
    // replaces them. Only the source fields are editable, and their text events pass the row index
    // to OnPointInput.
    for (int i = 0; i < 3; ++i) {
      auto* label = new wxStaticText(sp, wxID_ANY, wxString::FromUTF8(SinglePointLabels(2)[i]));
      auto* field = Field(sp, s == kSource, 170);
      grid->Add(label, 0, wxALIGN_CENTER_VERTICAL);
      grid->Add(field, 1, wxEXPAND);
      if (s == kSource) {
        pointInLabel_[i] = label;
        pointIn_[i] = field;
        field->Bind(wxEVT_TEXT, [this, i](wxCommandEvent&) { OnPointInput(i); });
      } else {
        pointOutLabel_[i] = label;
        pointOut_[i] = field;
      }
    }
    side->Add(grid, 1, wxEXPAND | wxALL, 4);
    pointSection_->Add(side, 1, wxEXPAND | wxALL, 4);
  }
  panelSizer_->Add(pointSection_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 4);

  // The start row is its own panel, so disabling it also greys the "Push" text around the button.
  startRow_ = new wxPanel(panel_);
  auto* startSizer = new wxBoxSizer(wxHORIZONTAL);
  start_ = ArtButton(startRow_, "Start transformation...", wxART_GO_FORWARD);
  startTrailer_ = new wxStaticText(startRow_, wxID_ANY, "to start transformation");
  startSizer->AddStretchSpacer();
  startSizer->Add(new wxStaticText(startRow_, wxID_ANY, "Push "), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  startSizer->Add(start_, 0, wxALIGN_CENTER_VERTICAL);
  startSizer->Add(startTrailer_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
  startSizer->AddStretchSpacer();
  startRow_->SetSizer(startSizer);
  panelSizer_->Add(startRow_, 0, wxEXPAND | wxALL, 6);
  start_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { StartTransformation(); });

  logSection_ = new wxStaticBoxSizer(wxVERTICAL, panel_, "Log");
  // The log is editable on purpose: a completed typed line is picked up by OnLogText as a command.
  log_ = new wxTextCtrl(logSection_->GetStaticBox(), wxID_ANY, wxEmptyString, wxDefaultPosition,
                        wxSize(-1, 110), wxTE_MULTILINE);
  log_->SetBackgroundColour(FieldBackground(true));
  logSection_->Add(log_, 1, wxEXPAND | wxALL, 4);
  panelSizer_->Add(logSection_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 4);
  log_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnLogText(); });

  panel_->SetSizer(panelSizer_);
  auto* frameSizer = new wxBoxSizer(wxVERTICAL);
  frameSizer->Add(panel_, 1, wxEXPAND);
  SetSizer(frameSizer);

  // At start only the type choices, the systems, the datum and the log show.
  for (int s : {kSource, kTarget}) {
    panelSizer_->Show(fileSection_[s], false, true);
    panelSizer_->Show(previewSection_[s], false, true);
  }
  panelSizer_->Show(pointSection_, false, true);
}

void MyFrame::Relayout() {
  // Lays out the panel, derives the frame's minimum size from its sizer, and then fits the frame
  // to it. Because the frame cannot be resized, this is the only way it grows or shrinks when
  // sections appear or disappear.
  panel_->Layout();
  GetSizer()->SetSizeHints(this);
  Fit();
  Layout();
}

// --- Configuration and start-up ------------------------------------------------

void MyFrame::ReadConfiguration() {
  const ConfigStore store = StoreOf(store_);
  // QUARNdata is read from the environment and passed in so the app config can take its default
  // data folder from it.
  config_ = ReadAppConfig(store, Environment("QUARNdata"));
  Move(config_.appX, config_.appY);
  // Run options persist across sessions, but height transformation always starts switched off.
  settings_.runOptions = config_.runOptions;
  settings_.transformHeights = false;

  // The engine picks among the configured folder, the QUARNdata folder and the shipped one, using
  // IsFolder as its test; any warning it gives is logged.
  const FolderChoice folder =
      ChooseDatabaseFolder(config_.paraDir, Environment("QUARNdata"), ShippedDatabaseFolder(), IsFolder);
  if (!folder.warning.empty()) Log(folder.warning);
  databaseFolder_ = folder.folder;
  // An invalid settings folder is only warned about and stays in the configuration.
  if (!config_.transParDir.empty() && !IsFolder(config_.transParDir)) {
    Log("Warning: Invalid directory for transformation settings!");
  }
}

void MyFrame::WriteConfiguration() {
  // With no config there is nothing to write to.
  if (!store_) return;
  const wxPoint pos = GetPosition();
  config_.appX = pos.x;
  config_.appY = pos.y;
  // Position and run options are copied back into `config_` first, so the written file holds the
  // state at close.
  config_.runOptions = settings_.runOptions;
  WriteAppConfig(StoreOf(store_), config_);
  store_->Flush();
}

void MyFrame::LoadDatabases() {
  // Each line reported by the loader goes into the log as is.
  LoadParameterDatabases(settings_, databaseFolder_, [this](const std::string& line) { Log(line); });
}

void MyFrame::ReloadDatabases() {
  // Reload lines pass through ReloadLogLine first. After a successful reload the ellipsoid
  // selection of both sides is dropped, so no old index points into the new lists.
  if (LoadParameterDatabases(settings_, databaseFolder_,
                             [this](const std::string& line) { Log(ReloadLogLine(line)); })) {
    settings_.source.ellipsoidIndex = settings_.target.ellipsoidIndex = -1;
  }
}

void MyFrame::DetectAngleCalculator() {
  const std::string exeFolder = PathBytes(wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath());
  // Searches PATH and the executable's own folder. If nothing is found, the menu item is
  // relabelled and disabled, so the empty check in StartAngleCalculator is only a second guard.
  angleCalculator_ = FindAngleCalculator(std::getenv("PATH"), exeFolder, IsExecutableFile);
  if (angleCalculator_.empty()) {
    GetMenuBar()->SetLabel(kIdAngleCalculator, "Angle calculator (not installed)");
    GetMenuBar()->Enable(kIdAngleCalculator, false);
  }
}

void MyFrame::StartAngleCalculator() {
  if (angleCalculator_.empty()) return;
  // Starts the program without waiting. The pid is kept only on success, and a later start
  // replaces it.
  const long pid = wxExecute(PathText(angleCalculator_), wxEXEC_ASYNC);
  if (pid > 0) angleCalculatorPid_ = pid;
}

// --- Log ------------------------------------------------------------------------

void MyFrame::Log(const std::string& text) { AddInfo(FromEngineText(text)); }

void MyFrame::AddInfo(const wxString& message) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the caller's struct instead of a shared static one.
  localtime_r(&now, &local);
  // Appending keeps a long session's log cheap: no copy of the whole text per line.
  wxString line = wxString::FromUTF8(FormatLogLine(local, ToUtf8(message)));
  // The separator goes before each line except the first, so the log never starts with a blank
  // line.
  if (!log_->IsEmpty()) line.Prepend("\n");
  // Marks the append as the program's own, so OnLogText ignores the change event; without this
  // every logged line would be parsed as a command.
  settingLog_ = true;
  log_->SetInsertionPointEnd();
  log_->AppendText(line);
  settingLog_ = false;
  log_->ShowPosition(log_->GetLastPosition());
  // Warnings ring the bell only while the log is visible.
  if (config_.showLog && IsWarning(ToUtf8(message))) wxBell();
}

void MyFrame::OnLogText() {
  // Skips changes made by AddInfo; only text the user typed is inspected.
  if (settingLog_) return;
  const auto line = LastCompleteLine(ToUtf8(log_->GetValue()));
  // Run after the control has finished its own change: rewriting the text
  // from inside its change event breaks the text buffer.
  if (line) CallAfter([this, command = *line] { RunCommand(command); });
}

namespace {

// "Command:test_all" in the window: the window's own source type change and
// single point fields around the shared self-test.
class FrameSelfTestHost : public SelfTestHost {
 public:
  using RunFn = std::function<RunResult(TransformationSettings&, SinglePointFields&)>;
  // The database folder goes to the shared self-test base; the two callbacks give it the window's
  // own source type change and single point run.
  FrameSelfTestHost(std::string databaseFolder, std::function<void()> selectSinglePoint, RunFn run)
      : SelfTestHost(std::move(databaseFolder)),
        selectSinglePoint_(std::move(selectSinglePoint)),
        run_(std::move(run)) {}
  void SelectSinglePointSource() override { selectSinglePoint_(); }
  // The reporter argument is not used: the run callback already holds the window's reporter.
  RunResult RunPoint(TransformationSettings& settings, SinglePointFields& fields,
                     RunReporter&) override {
    return run_(settings, fields);
  }

 private:
  std::function<void()> selectSinglePoint_;
  RunFn run_;
};

}  // namespace

void MyFrame::RunCommand(const std::string& line) {
  switch (ParseLogCommand(line)) {
    // Help lists only the one command name.
    case LogCommand::kHelp:
      AddInfo("> test_all");
      break;
    case LogCommand::kDisableFileMenu:
      // The flag keeps the save item disabled on every later CheckReadiness; the load item is
      // disabled once here.
      fileMenuDisabled_ = true;
      loadItem_->Enable(false);
      saveItem_->Enable(false);
      AddInfo("Info: Done.");
      break;
    case LogCommand::kTestAll: {
      GuiReporter reporter(*this);
      FrameSelfTestHost host(
          databaseFolder_,
          [this] {
            sourceType_->SetSelection(kFileSinglePoint);
            ChooseSourceFileType(kFileSinglePoint);
          },
          [this, &reporter](TransformationSettings& settings, SinglePointFields& fields) {
            // ChangeValue fires no text event, so the test inputs skip OnPointInput's comma fix
            // and readiness check.
            for (int i = 0; i < 3; ++i) pointIn_[i]->ChangeValue(wxString::FromUTF8(fields.input[i]));
            const RunResult result = StartSinglePointTransformation(settings, fields, reporter);
            for (int i = 0; i < 3; ++i) {
              // Only the outputs the run produced are written; the other fields keep their text.
              if (fields.output[i]) pointOut_[i]->ChangeValue(wxString::FromUTF8(*fields.output[i]));
            }
            return result;
          });
      // The reporter and host live until the end of this case, so the callbacks' reference to the
      // reporter stays valid for the whole test.
      RunSelfTest(settings_, SelfTestFolder(), host, reporter);
      // The test changed `settings_`, so the summary, projection buttons and readiness are rebuilt
      // from it.
      ShowSettingsSummary();
      RefreshProjectionButtons();
      CheckReadiness();
      break;
    }
    case LogCommand::kTestWeb:
      RunWebTest(SelfTestFolder());
      break;
    // Unrecognised lines are ignored.
    default:
      break;
  }
}

// --- Readiness and sections -------------------------------------------------------

int MyFrame::SourceFileType() const { return sourceType_->GetSelection(); }

bool MyFrame::SinglePointShown() const {
  // The point section needs single point mode and a chosen type on both sides; a type of -1 hides
  // it.
  return SinglePointMode() && settings_.source.type >= 0 && settings_.target.type >= 0;
}

// Readiness is judged from the text currently shown in the fields as well as `settings_`, so a
// field that is shown but empty blocks the start.
void MyFrame::CheckReadiness() {
  ReadinessInput in;
  in.singlePoint = SinglePointMode();
  in.sourceType = settings_.source.type;
  in.targetType = settings_.target.type;
  in.sourceParameters = ToUtf8(parameters_[kSource]->GetValue());
  in.targetParameters = ToUtf8(parameters_[kTarget]->GetValue());
  in.sourceEllipsoid = ToUtf8(ellipsoid_[kSource]->GetValue());
  in.targetEllipsoid = ToUtf8(ellipsoid_[kTarget]->GetValue());
  in.datum = ToUtf8(datum_->GetValue());
  in.sourcePath = ToUtf8(path_[kSource]->GetValue());
  in.targetPath = ToUtf8(path_[kTarget]->GetValue());
  for (int i = 0; i < 3; ++i) in.pointInput[i] = ToUtf8(pointIn_[i]->GetValue());
  in.transformHeights = settings_.transformHeights;
  const Readiness r = quarn::CheckReadiness(in);

  editDatum_->Enable(r.parametersShown);
  ellipsoidLabel_[kSource]->Enable(r.sourceEllipsoidEnabled);
  ellipsoid_[kSource]->Enable(r.sourceEllipsoidEnabled);
  ellipsoidLabel_[kTarget]->Enable(r.targetEllipsoidEnabled);
  ellipsoid_[kTarget]->Enable(r.targetEllipsoidEnabled);
  // A message is logged only when readiness flips; `startEnabled_` holds the state from the
  // previous check.
  const std::string transition = ReadinessTransition(startEnabled_, r.ready);
  if (!transition.empty()) Log(transition);
  startEnabled_ = r.ready;
  startRow_->Enable(r.ready);
  startTrailer_->Enable(r.ready);
  start_->Enable(r.ready);
  // Saving also stays off after the disable-file-menu command.
  saveItem_->Enable(r.canSave && !fileMenuDisabled_);
}

void MyFrame::UpdateSinglePointSection() {
  const bool shown = SinglePointShown();
  const bool heights = settings_.transformHeights;
  // Labels follow each side's coordinate type, so the input and output rows can be labelled
  // differently.
  const auto inLabels = SinglePointLabels(settings_.source.type);
  const auto outLabels = SinglePointLabels(settings_.target.type);
  for (int i = 0; i < 3; ++i) {
    pointInLabel_[i]->SetLabel(wxString::FromUTF8(inLabels[i]));
    pointOutLabel_[i]->SetLabel(wxString::FromUTF8(outLabels[i]));
  }
  // The third row holds heights and appears only while height transformation is on.
  for (wxWindow* w : {static_cast<wxWindow*>(pointInLabel_[2]), static_cast<wxWindow*>(pointIn_[2]),
                      static_cast<wxWindow*>(pointOutLabel_[2]), static_cast<wxWindow*>(pointOut_[2])}) {
    w->Show(heights);
  }
  // The first letter of the first input label stands as a cheap signature of the label set, so a
  // relabel that changes it forces a refit.
  const char letter = inLabels[0][0];
  panelSizer_->Show(pointSection_, shown, true);
  if (shown) {
    // Show(sizer, true, recursive) also showed the hidden height row.
    for (wxWindow* w : {static_cast<wxWindow*>(pointInLabel_[2]), static_cast<wxWindow*>(pointIn_[2]),
                        static_cast<wxWindow*>(pointOutLabel_[2]), static_cast<wxWindow*>(pointOut_[2])}) {
      w->Show(heights);
    }
  }
  // The frame is refitted only when visibility, the height row or the label set changed, not on
  // every call.
  if (shown != lastSectionShown_ || heights != lastHeightsShown_ || letter != lastLabelLetter_) {
    lastSectionShown_ = shown;
    lastHeightsShown_ = heights;
    lastLabelLetter_ = letter;
    Relayout();
  }
}

void MyFrame::OnPointInput(int i) {
  std::string text = ToUtf8(pointIn_[i]->GetValue());
  // FixDecimalComma returns true when it rewrote the text. ChangeValue then stores it without a
  // new text event, and the cursor moves to the end so typing continues after it.
  if (FixDecimalComma(text)) {
    pointIn_[i]->ChangeValue(wxString::FromUTF8(text));
    pointIn_[i]->SetInsertionPointEnd();
  }
  CheckReadiness();
}

void MyFrame::ClearPointOutput() {
  // ChangeValue clears the output fields without events. Callers clear them whenever the settings
  // change, so an old result never sits next to new settings.
  for (auto* f : pointOut_) f->ChangeValue(wxEmptyString);
}

void MyFrame::PlaceDialog(int mode, wxDialog& dialog) {
  const wxRect f = GetRect();
  const wxSize d = dialog.GetSize();
  // Uses the display that holds the frame, or display 0 when the frame is on none. The engine
  // computes the position from the mode, the frame rectangle, the dialog size and that display's
  // work area.
  int display = wxDisplay::GetFromWindow(this);
  const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0 : display).GetClientArea();
  const auto p = quarn::PlaceDialog(mode, Rect{f.x, f.y, f.width, f.height}, d.x, d.y,
                                    Rect{area.x, area.y, area.width, area.height});
  dialog.Move(p[0], p[1]);
}

// --- File types and files ------------------------------------------------------------

void MyFrame::ChooseSourceFileType(int type) {
  // Keeps the choice in step when the call comes from code (the self-test) rather than from the
  // choice itself.
  if (sourceType_->GetSelection() != type) sourceType_->SetSelection(type);
  const bool single = type == kFileSinglePoint;
  for (int s : {kSource, kTarget}) {
    panelSizer_->Show(fileSection_[s], !single, true);
    // A preview group comes back only where its toggle is down.
    panelSizer_->Show(previewSection_[s], !single && previewToggle_[s]->GetValue(), true);
  }
  // The target list is rebuilt from scratch. It holds the one matching type, or stays empty for
  // single point or when no target type exists.
  targetType_->Clear();
  const FileType targetType = TargetTypeFor(type);
  if (!single && targetType >= 0) {
    targetType_->Append(wxString(std::string(FileTypeName(targetType))));
    targetType_->SetSelection(0);
  }
  // Any type change discards both files and their paths. The source projection choice is unlocked
  // again because a degree grid may have locked it. Target browsing waits for a new source.
  path_[kSource]->ChangeValue(wxEmptyString);
  path_[kTarget]->ChangeValue(wxEmptyString);
  projection_[kSource]->Enable(true);
  source_.reset();
  target_.reset();
  browse_[kTarget]->Enable(false);
  RefreshFileButtons();
  UpdateSinglePointSection();
  Relayout();
  CheckReadiness();
}

void MyFrame::RefreshFileButtons() {
  for (int s : {kSource, kTarget}) {
    MyFile* file = s == kSource ? source_.get() : target_.get();
    const bool has = file != nullptr;
    // A file whose header holds its extent has no "first coordinates" to show.
    // Only while the group shows: showing a button of the hidden group
    // would open a gap for it in the panel.
    const bool header = has && file->HasHeaderExtent();
    // Acts only while the group is shown and the button's visibility is wrong. For example, a
    // header file (header true) with the button still shown has IsShown() == header, so the button
    // is hidden and the box relaid.
    if (previewSection_[s]->GetStaticBox()->IsShown() &&
        firstCoordinates_[s]->IsShown() == header) {
      firstCoordinates_[s]->Show(!header);
      previewSection_[s]->Layout();
    }
    firstCoordinates_[s]->Enable(has && !header);
    boundingBox_[s]->Enable(has);
    showMap_[s]->Enable(has && file->CanShowMap());
  }
  // A target can be chosen only after a valid source exists.
  browse_[kTarget]->Enable(source_ != nullptr);
}

bool MyFrame::ChooseFile(std::string& directory, int fileType, bool open, int* filterIndex,
                         std::string& chosen) {
  bool structure = false;
  // The save filter for SPRING depends on whether the source is a SPRING structure file.
  if (!open && fileType == kFileSpring && source_) {
    if (auto* spring = dynamic_cast<MyFileSPRING*>(source_.get())) structure = spring->IsStructure();
  }
  wxString chosenPath;
  // Without a remembered index, -1 lets the dialog keep its default filter.
  int filter = filterIndex ? *filterIndex : -1;
  const std::string wildcard =
      fileType == kFileBinaryGrid ? kBinGridFilter : FileDialogWildcard(fileType, open, structure);
  if (!fileChooser_(PathText(directory), wxString::FromUTF8(wildcard),
                    open, filter, chosenPath)) {
    return false;
  }
  const std::string path = PathBytes(chosenPath);
  // Compares the text and also IsSameFile, so another spelling of the source path is refused too.
  // On refusal neither the folder nor the filter is updated.
  if (!open && source_ && (path == source_->Path() || IsSameFile(path, source_->Path()))) {
    wxMessageBox("Overwriting of source file is forbidden.", "QUARN", wxOK | wxICON_ERROR, this);
    return false;
  }
  if (filterIndex) *filterIndex = filter;
  // The remembered folder becomes the chosen file's folder, and the caller's filter index is
  // updated only on success.
  directory = PathBytes(wxFileName(chosenPath).GetPath());
  chosen = path;
  return true;
}

// The layout saved as default, if any, seeds the new file and the dialog. Cancel returns null and
// leaves the saved layout as it was. When the dialog's save-as-default is set, the result replaces
// `savedLayout`, which is `config_`'s source or target layout.
std::unique_ptr<MyFile> MyFrame::ChooseAsciiLayout(bool isTarget, const std::string& path,
                                                   std::optional<PrnSettings>& savedLayout) {
  const PrnSettings* defaults = savedLayout ? &*savedLayout : nullptr;
  auto ascii = std::make_unique<MyFileASCII>(isTarget, path, defaults, settings_.runOptions.outputPrecision);
  DialogPRN dialog(this, path, ascii->Settings(), isTarget, settings_.runOptions.outputPrecision);
  PlaceDialog(kPlaceCentred, dialog);
  if (dialog.ShowModal() != wxID_OK) return nullptr;
  ascii->SetSettings(dialog.Result());
  if (dialog.Result().saveAsDefault) savedLayout = dialog.Result();
  return ascii;
}

std::unique_ptr<MyFile> MyFrame::ChooseDbfFields(bool isTarget, const std::string& path) {
  auto dbf = std::make_unique<MyFileDBF>(isTarget, path);
  // An export starts from the source table and its coordinate fields.
  const auto* source = isTarget ? dynamic_cast<const MyFileDBF*>(source_.get()) : nullptr;
  DialogDBF dialog(this, path, isTarget, settings_.transformHeights, source);
  PlaceDialog(kPlaceCentred, dialog);
  if (dialog.ShowModal() != wxID_OK) return nullptr;
  dbf->SetSettings(dialog.Result());
  return dbf;
}

void MyFrame::SelectSource() {
  const int type = SourceFileType();
  // No type or single point mode has no file to browse for.
  if (type < 0 || type == kFileSinglePoint) return;
  std::string path;
  // The filter index is remembered per file type across selections.
  if (!ChooseFile(config_.sourceDir, type, true, &filterIndex_[type], path)) return;
  // Unless a separate target folder is remembered, the target folder follows the source folder.
  if (!config_.rememberTarget) config_.targetDir = config_.sourceDir;
  std::unique_ptr<MyFile> file;
  switch (type) {
    case kFileAsciiTable:
      file = ChooseAsciiLayout(false, path, config_.sourceLayout);
      if (!file) return;
      break;
    case kFileAsciiGrid: {
      auto grid = std::make_unique<MyFileArcGrid>(false, path);
      DialogArcGrid dialog(this, path, clip_, clipLimits_);
      PlaceDialog(kPlaceCentred, dialog);
      if (dialog.ShowModal() != wxID_OK) return;
      grid->SetSettings(dialog.Settings());
      // Clip limits are remembered as left, bottom, right, top only when clipping is on. A dialog
      // without clipping leaves `clip_` and the old limits unchanged, so they are offered again
      // next time.
      if (dialog.Settings().clip) {
        clip_ = true;
        clipLimits_[0] = dialog.Settings().clipLeft;
        clipLimits_[1] = dialog.Settings().clipBottom;
        clipLimits_[2] = dialog.Settings().clipRight;
        clipLimits_[3] = dialog.Settings().clipTop;
      }
      file = std::move(grid);
      break;
    }
    case kFileDbase:
      file = ChooseDbfFields(false, path);
      if (!file) return;
      break;
    case kFileShape:
      file = std::make_unique<MyFileSHP>(false, path);
      break;
    case kFileSpring:
      file = std::make_unique<MyFileSPRING>(false, path);
      break;
    case kFileImage: {
      // A negative format means the chosen filter and extension give no usable image format.
      const int format = ImageFormatForSelection(filterIndex_[type], path);
      if (format < 0) {
        // The cleared field must not leave the previous source (and its
        // target) behind it: the preview tools would work on a file no
        // longer shown.
        AddInfo(kInvalidImageExtension);
        source_.reset();
        target_.reset();
        path_[kSource]->ChangeValue(wxEmptyString);
        path_[kTarget]->ChangeValue(wxEmptyString);
        RefreshFileButtons();
        CheckReadiness();
        return;
      }
      auto image = std::make_unique<MyFileImage>(false, path);
      image->SetFormat(format);
      file = std::move(image);
      break;
    }
    case kFileBinaryGrid: {
      // The filter chosen in the file dialog preselects the grid preset in the settings dialog.
      const int preset = filterIndex_[type];
      DialogBinGrid2 dialog(this, preset, path);
      PlaceDialog(kPlaceCentred, dialog);
      if (dialog.ShowModal() != wxID_OK) return;
      if (preset == kGridGeoTiff) {
        // A GeoTIFF grid is read through the image handler.
        const int v = dialog.Settings().value;
        // The grid's value setting becomes a grey background with all three channels equal.
        const ImageColour background{v, v, v};
        auto image = std::make_unique<MyFileImage>(false, path, &background);
        image->SetFormat(kImageTiff);
        image->SetGridSettings(dialog.Settings());
        file = std::move(image);
      } else {
        auto grid = std::make_unique<MyFileBinGrid>(false, path);
        grid->SetSettings(dialog.Settings());
        file = std::move(grid);
      }
      break;
    }
    default:
      return;
  }
  bool valid;
  {
    wxBusyInfo busy("Scanning file...", this);
    valid = file->IsValid();
  }
  // A new source choice always drops the target, valid or not.
  target_.reset();
  path_[kTarget]->ChangeValue(wxEmptyString);
  if (valid) {
    source_ = std::move(file);
    path_[kSource]->ChangeValue(PathText(path));
    AddInfo("Info: File is valid.");
    // A raw grid in degrees can only be geographic coordinates.
    auto* grid = dynamic_cast<MyFileBinGrid*>(source_.get());
    const bool degrees = grid && grid->Settings() && grid->Settings()->IsDegreeUnit();
    // Switches to geographic only when the side is not already geographic, because
    // ChooseProjectionType also opens the projection editor.
    if (degrees && settings_.source.type != kGeographic) ChooseProjectionType(false, kGeographic);
    // A degree grid locks the projection choice; any other valid source unlocks it.
    projection_[kSource]->Enable(!degrees);
  } else {
    source_.reset();
    path_[kSource]->ChangeValue(wxEmptyString);
    AddInfo("Warning: File is invalid!");
  }
  RefreshFileButtons();
  CheckReadiness();
}

void MyFrame::SelectTarget() {
  if (!source_) return;
  const int type = TargetTypeFor(SourceFileType());
  if (type < 0) return;
  // `start` is a copy, so ChooseFile's folder update reaches `config_` only through the remembered
  // target folder.
  std::string& folder = config_.rememberTarget ? config_.targetDir : config_.sourceDir;
  std::string start = folder.empty() ? config_.sourceDir : folder;
  std::string path;
  // The save dialog offers the source image's format first.
  int imageFilter = -1;
  if (auto* image = dynamic_cast<MyFileImage*>(source_.get())) imageFilter = image->Format() - 1;
  if (!ChooseFile(start, type, false, type == kFileImage ? &imageFilter : nullptr, path)) return;
  if (config_.rememberTarget) config_.targetDir = start;
  std::unique_ptr<MyFile> file;
  switch (type) {
    case kFileAsciiTable:
      file = ChooseAsciiLayout(true, path, config_.targetLayout);
      if (!file) return;
      break;
    case kFileDbase:
      file = ChooseDbfFields(true, path);
      if (!file) return;
      break;
    case kFileShape:
      file = std::make_unique<MyFileSHP>(true, path);
      break;
    case kFileSpring: {
      int variant = kStrPlain;
      // The target keeps the source's SPRING variant, or the plain one when the source is no
      // SPRING file.
      if (auto* spring = dynamic_cast<MyFileSPRING*>(source_.get())) variant = spring->StrVariant();
      file = std::make_unique<MyFileSPRING>(true, path, variant);
      break;
    }
    case kFileImage: {
      const ImageColour configured{config_.bitmapBackground[0], config_.bitmapBackground[1],
                                   config_.bitmapBackground[2]};
      auto* sourceImage = dynamic_cast<MyFileImage*>(source_.get());
      // With an image source the engine derives the background from it; otherwise the configured
      // colour is used.
      const ImageColour background =
          sourceImage ? ImageTargetBackground(configured, *sourceImage) : configured;
      auto image = std::make_unique<MyFileImage>(true, path, &background);
      const int format = ImageFormatFromPath(path);
      // The extension decides first. Without a known one the chosen filter plus one is used, and
      // without a filter TIFF. For example, no extension and filter 0 gives format 1.
      image->SetFormat(format > 0 ? format : (imageFilter >= 0 ? imageFilter + 1 : kImageTiff));
      file = std::move(image);
      break;
    }
    default:
      return;
  }
  // The target is not validated, since it is the file the run will write.
  target_ = std::move(file);
  path_[kTarget]->ChangeValue(PathText(path));
  RefreshFileButtons();
  CheckReadiness();
}

void MyFrame::ShowFirstCoordinates(bool target) {
  MyFile* file = target ? target_.get() : source_.get();
  // An invalid file, or one without first coordinates, leaves the fields as they were.
  if (!file || !file->IsValid()) return;
  double first[2] = {0, 0}, second[2] = {0, 0};
  if (!file->GetFirstCoordinates(first, second)) return;
  const int s = target ? kTarget : kSource;
  const double values[4] = {first[0], first[1], second[0], second[1]};
  // "%lf" prints six decimals, for example 12.5 becomes 12.500000.
  for (int i = 0; i < 4; ++i) previewField_[s][i]->ChangeValue(wxString::Format("%lf", values[i]));
}

void MyFrame::ShowBoundingBox(bool target) {
  MyFile* file = target ? target_.get() : source_.get();
  if (!file) return;
  bool valid;
  // The source is rescanned under a busy notice on every request. The target is scanned only when
  // its extent is not already known.
  if (!target) {
    wxBusyInfo busy("Scanning file...", this);
    valid = file->IsValid();
  } else {
    valid = file->ExtentKnown() || file->IsValid();
  }
  if (!valid) return;
  std::unique_ptr<DialogProgress> progress;
  // A progress dialog appears only when the extent has to be computed, neither stored in the
  // header nor already known.
  if (!file->HasHeaderExtent() && !file->ExtentKnown()) {
    progress = std::make_unique<DialogProgress>(this, "Computing bounding box...", "");
  }
  Extent extent;
  const bool ok = file->GetBoundingBox(extent, progress.get());
  // Closes the progress dialog before the fields are written or an early return.
  progress.reset();
  if (!ok) return;
  const int s = target ? kTarget : kSource;
  // Minimum pair on the first row and maximum pair on the second, in the field order set up by
  // BuildPreviewSection.
  const double values[4] = {extent.minFirst, extent.minSecond, extent.maxFirst, extent.maxSecond};
  for (int i = 0; i < 4; ++i) previewField_[s][i]->ChangeValue(wxString::Format("%lf", values[i]));
}

// --- Coordinate systems and datum --------------------------------------------------

void MyFrame::RefreshProjectionButtons() {
  // Editing depends on the side's type and its pre (source) or post (target) switch.
  editProjection_[kSource]->Enable(ProjectionEditEnabled(settings_.source.type, settings_.runOptions.allowPre));
  editProjection_[kTarget]->Enable(ProjectionEditEnabled(settings_.target.type, settings_.runOptions.allowPost));
}

void MyFrame::ShowSideParameters(bool target) {
  const SystemSide& side = target ? settings_.target : settings_.source;
  wxString text;
  // Shows the selected parameter set's name. Without one, types 0 to 2 show their short type name
  // and any other type shows nothing.
  if (const PARASET* set = side.SelectedProjectionSet()) {
    text = FromFileBytes(set->name);
  } else if (side.type >= 0 && side.type < 3) {
    text = FromFileBytes(CoordTypeShortName(side.type));
  }
  parameters_[target ? kTarget : kSource]->ChangeValue(text);
}

void MyFrame::ChooseProjectionType(bool target, int type) {
  const int s = target ? kTarget : kSource;
  if (projection_[s]->GetSelection() != type) projection_[s]->SetSelection(type);
  // The old parameter text and set selection are cleared before the new type loads its sets, and
  // the editor then opens at once.
  parameters_[s]->ChangeValue(wxEmptyString);
  SystemSide& side = target ? settings_.target : settings_.source;
  SelectSideType(side, type, databaseFolder_, [this](const std::string& line) { Log(line); });
  side.projectionIndex = -1;
  RefreshProjectionButtons();
  UpdateSinglePointSection();
  EditProjectionParameters(target);
}

void MyFrame::EditProjectionParameters(bool target) {
  SystemSide& side = target ? settings_.target : settings_.source;
  const bool allow = target ? settings_.runOptions.allowPost : settings_.runOptions.allowPre;
  // Without a coordinate type there is nothing to edit.
  if (side.type < 0) return;
  // Types 0 to 2 with the pre/post switch off need no dialog: the short type name is shown as the
  // parameters.
  if (side.type < 3 && !allow) {
    ShowSideParameters(target);
    RefreshProjectionButtons();
    CheckReadiness();
    return;
  }
  DialogProjection dialog(this, ProjectionDialogInputFrom(side, target, allow));
  PlaceDialog(target ? kPlaceRight : kPlaceLeft, dialog);
  // Cancel keeps the side's previous parameters and only rechecks readiness.
  if (dialog.ShowModal() != wxID_OK) {
    CheckReadiness();
    return;
  }
  // Accepted parameters make any shown point result stale, so the outputs are cleared first.
  ClearPointOutput();
  ApplyProjectionDialogResult(dialog.Result(), side);
  ShowSideParameters(target);
  CheckReadiness();
}

void MyFrame::ShowSettingsSummary() {
  const DATUMPARA* datum = settings_.SelectedDatum();
  // Grid datums show their path, user datums get a " [User]" tag, and others show their name.
  // Without a datum the datum fields keep their text.
  if (datum) {
    if (datum->IsGrid()) {
      datum_->ChangeValue(PathText(datum->name));
    } else if (datum->description == "User") {
      datum_->ChangeValue(FromFileBytes(datum->name) + " [User]");
    } else {
      datum_->ChangeValue(FromFileBytes(datum->name));
    }
    datumName_[kSource]->ChangeValue(FromFileBytes(datum->sourceDatum));
    datumName_[kTarget]->ChangeValue(FromFileBytes(datum->targetDatum));
  }
  for (int s : {kSource, kTarget}) {
    const SystemSide& side = s == kSource ? settings_.source : settings_.target;
    const ELLIPSOIDPARA* e = settings_.SelectedEllipsoid(side);
    wxString name;
    // A grid datum shows "By grid" on both sides. Otherwise an ellipsoid name appears only for
    // types above 0, and type 0 leaves the field blank.
    if (datum && datum->IsGrid()) name = "By grid";
    else if (e && side.type > 0) name = FromFileBytes(e->Name());
    ellipsoid_[s]->ChangeValue(name);
    // Keeps the projection choice in step with the loaded type; -1 leaves it as is.
    if (side.type >= 0) projection_[s]->SetSelection(side.type);
    ShowSideParameters(s == kTarget);
  }
}

void MyFrame::EditTransformationParameters() {
  DialogPar dialog(this, DatumDialogInputFrom(settings_, databaseFolder_));
  // Unlike the other dialogs, this one is placed at the top.
  PlaceDialog(kPlaceTop, dialog);
  if (dialog.ShowModal() != wxID_OK) return;
  ClearPointOutput();
  const DatumDialogResult& r = dialog.Result();
  ApplyDatumDialogResult(r, settings_);
  datum_->ChangeValue(FromFileBytes(r.region));
  datumName_[kSource]->ChangeValue(FromFileBytes(r.sourceDatum));
  datumName_[kTarget]->ChangeValue(FromFileBytes(r.targetDatum));
  // Type 0 sides show no ellipsoid, matching ShowSettingsSummary.
  ellipsoid_[kSource]->ChangeValue(settings_.source.type == 0 ? wxString() : FromFileBytes(r.sourceEllipsoid));
  ellipsoid_[kTarget]->ChangeValue(settings_.target.type == 0 ? wxString() : FromFileBytes(r.targetEllipsoid));
  RefreshFileButtons();
  CheckReadiness();
}

// --- Runs -----------------------------------------------------------------------------

void MyFrame::StartTransformation() {
  GuiReporter reporter(*this);
  if (SinglePointMode()) {
    SinglePointFields fields;
    // The shown field texts are the input. Outputs the run produced are written back, and the
    // other fields keep their text.
    for (int i = 0; i < 3; ++i) fields.input[i] = ToUtf8(pointIn_[i]->GetValue());
    StartSinglePointTransformation(settings_, fields, reporter);
    for (int i = 0; i < 3; ++i) {
      if (fields.output[i]) pointOut_[i]->ChangeValue(wxString::FromUTF8(*fields.output[i]));
    }
    return;
  }
  // A file run needs both a source and a chosen target.
  if (!source_ || !target_) return;
  DriverOptions options;
  if (auto* dbf = dynamic_cast<MyFileDBF*>(target_.get())) {
    // A two-step dBase run is requested only when the target's dBase settings copy the source
    // fields.
    options.twoStepDbase = dbf->Settings() && dbf->Settings()->CopiesSourceFields();
  }
  const RunResult result = quarn::StartTransformation(settings_, *source_, SourceFileType(),
                                                      *target_, TargetTypeFor(SourceFileType()),
                                                      reporter, options);
  // A cancelled run deleted the target: nothing to preview until a run completes.
  if (result.outcome == RunOutcome::kCanceled) {
    previewToggle_[kTarget]->Enable(false);
  } else if (result.outcome == RunOutcome::kComplete) {
    previewToggle_[kTarget]->Enable(true);
    // Other outcomes leave the target preview toggle as it was. After a completed run the target's
    // buttons are refreshed only while its preview is shown.
    if (previewToggle_[kTarget]->GetValue()) RefreshFileButtons();
  }
}

// --- Settings files ------------------------------------------------------------------

std::string MyFrame::SettingsDialogFolder() const {
  // The engine picks between the settings folder and the target folder, using IsFolder as its
  // test.
  return SettingsFileFolder(config_.transParDir, config_.targetDir, IsFolder);
}

void MyFrame::SaveTransformationSettings() {
  wxString chosen;
  int filter = -1;
  // The filter starts at -1 each time, so settings dialogs never reuse an earlier filter choice.
  if (!fileChooser_(PathText(SettingsDialogFolder()), kSettingsWildcard, false, filter, chosen)) return;
  std::string box;
  const bool ok = SaveSettingsFile(settings_, PathBytes(chosen),
                                   [this](const std::string& l) { Log(l); }, box);
  // A failure with message text opens an error box; a failure without text only rings the bell.
  if (!ok && !box.empty()) wxMessageBox(FromEngineText(box), "Error", wxOK | wxICON_ERROR, this);
  if (!ok && box.empty()) wxBell();
}

void MyFrame::LoadTransformationSettings() {
  wxString chosen;
  int filter = -1;
  if (!fileChooser_(PathText(SettingsDialogFolder()), kSettingsWildcard, true, filter, chosen)) return;
  std::string box;
  const bool ok = LoadSettingsFile(settings_, PathBytes(chosen), databaseFolder_,
                                   [this](const std::string& l) { Log(l); }, box);
  // On failure the panel is left untouched.
  if (!ok) {
    if (!box.empty()) wxMessageBox(FromEngineText(box), "QUARN", wxOK | wxICON_ERROR, this);
    else wxBell();
    return;
  }
  // A loaded file replaces the settings, so the outputs are cleared and the summary, buttons,
  // point section and readiness are rebuilt from them.
  ClearPointOutput();
  ShowSettingsSummary();
  RefreshProjectionButtons();
  UpdateSinglePointSection();
  CheckReadiness();
}

void MyFrame::ResetAllSettings() {
  // Tolerances, iteration counts and the remembered folders keep their values.
  const std::string env = Environment("QUARNdata");
  quarn::ResetAllSettings(config_, settings_, env.c_str());
  // With QUARNdata set, the reset data folder becomes the database folder; otherwise the current
  // one stays.
  if (!env.empty()) databaseFolder_ = config_.paraDir;
  ReloadDatabases();
  // A chosen ASCII target writes the precision that is back at its default.
  ApplyFileOptionsToTarget(FileOptionsFrom(config_, settings_), false, target_.get());
  // The reload dropped the ellipsoid selection and the switches changed: the
  // panel must not go on showing names, fields and a start button of before.
  ClearDatumSummary();
  ShowLogSection(config_.showLog);
  RefreshProjectionButtons();
  UpdateSinglePointSection();
  CheckReadiness();
}

// --- Options dialogs -------------------------------------------------------------------

void MyFrame::ShowLayoutOptions() {
  // The dialog edits the map size and log visibility only.
  DialogOptions dialog(this, config_.mapWidth, config_.mapHeight, config_.showLog);
  PlaceDialog(kPlaceCentred, dialog);
  if (dialog.ShowModal() != wxID_OK) return;
  config_.mapWidth = dialog.MapWidth();
  config_.mapHeight = dialog.MapHeight();
  // The log group is refitted only when its visibility actually changed.
  if (dialog.ShowLog() != config_.showLog) {
    config_.showLog = dialog.ShowLog();
    ShowLogSection(config_.showLog);
  }
}

void MyFrame::ShowLogSection(bool show) {
  // Nothing happens when the group is already in the wanted state, which avoids a needless refit.
  if (logSection_->GetStaticBox()->IsShown() == show) return;
  // The static box is switched explicitly as well as through the sizer, matching how the
  // constructor hides it.
  logSection_->GetStaticBox()->Show(show);
  panelSizer_->Show(logSection_, show, true);
  Relayout();
}

void MyFrame::ClearDatumSummary() {
  datum_->ChangeValue(wxEmptyString);
  for (int s : {kSource, kTarget}) {
    datumName_[s]->ChangeValue(wxEmptyString);
    ellipsoid_[s]->ChangeValue(wxEmptyString);
  }
}

void MyFrame::ShowFileOptions() {
  DialogOptsFile dialog(this, FileOptionsFrom(config_, settings_));
  PlaceDialog(kPlaceCentred, dialog);
  if (dialog.ShowModal() != wxID_OK) return;
  const FileOptions options = dialog.Values();
  // Compared before TakeOverFileOptions overwrites `config_`; afterwards the old colour would be
  // gone.
  const bool colourChanged = options.bitmapBackground != config_.bitmapBackground;
  TakeOverFileOptions(options, config_, settings_);
  // An existing target receives the new options, with the colour flag telling it whether its
  // background changed.
  ApplyFileOptionsToTarget(options, colourChanged, target_.get());
}

void MyFrame::ShowMainOptions() {
  MainOptions current;
  current.databaseFolder = databaseFolder_;
  current.settingsFolder = config_.transParDir;
  current.transformHeights = settings_.transformHeights;
  current.allowPre = settings_.runOptions.allowPre;
  current.allowPost = settings_.runOptions.allowPost;
  DialogOptionsPara dialog(this, current, IterationTextsFrom(settings_));
  PlaceDialog(kPlaceCentred, dialog);
  if (dialog.ShowModal() != wxID_OK) return;
  const MainOptions options = dialog.Values();
  TakeOverMainOptions(options, config_, settings_);
  // The database folder takes effect at once, but the lists are reloaded only when the dialog asks
  // for it. A reload then clears the datum summary, since its names may no longer match.
  databaseFolder_ = options.databaseFolder;
  RefreshProjectionButtons();
  if (options.reload) {
    ReloadDatabases();
    ClearDatumSummary();
  }
  // The height fields come and go with "Transformation of altitudes".
  UpdateSinglePointSection();
  CheckReadiness();
}

// --- About ----------------------------------------------------------------------------

void MyFrame::ShowAbout() {
  DialogAbout dialog(this);
  PlaceDialog(kPlaceCentred, dialog);
  // The result is ignored, since the dialog only displays information.
  dialog.ShowModal();
}

}  // namespace quarn
