#include "app/update_check_dialog.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/hyperlink.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "app/update_check.h"
#include "common/gui/map_icon.h"

namespace quarn {
namespace {

wxBitmap StatusPicture(const wxArtID& id) { return wxArtProvider::GetBitmap(id, wxART_MESSAGE_BOX); }

}  // namespace

void ShowUpdateDialog(wxWindow* parent, const std::string& site) {
  auto* dlg = new wxDialog(parent, wxID_ANY, "Update QUARN", wxPoint(100, 100), wxDefaultSize,
                           wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
  dlg->SetIcon(MapIcon());
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  auto* picture = new wxStaticBitmap(dlg, wxID_ANY, StatusPicture(wxART_INFORMATION));
  auto* text = new wxStaticText(dlg, wxID_ANY, wxString::FromUTF8(ConnectingText(site)));
  auto* lines = new wxBoxSizer(wxVERTICAL);
  lines->Add(text, 0, wxALL, 5);
  row->Add(picture, 0, wxALL, 10);
  row->Add(lines, 1, wxALIGN_CENTER_VERTICAL);
  top->Add(row, 1, wxEXPAND);
  top->Add(new wxButton(dlg, wxID_CANCEL, "Close"), 0, wxALIGN_CENTER | wxALL, 10);
  dlg->SetEscapeId(wxID_CANCEL);
  dlg->SetSizerAndFit(top);
  dlg->CentreOnParent();
  dlg->Show();
  wxYield();  // painted before the wait for the site

  const UpdateAnswer answer = [&] {
    wxBusyCursor busy;
    return FetchLatestRelease(site);
  }();
  dlg->Hide();
  lines->Detach(text);

  text->SetLabel(wxString::FromUTF8(OutcomeText(site, answer)));
  switch (answer.outcome) {
    case UpdateOutcome::kCannotOpen:
    case UpdateOutcome::kStreamUnusable:
      picture->SetBitmap(StatusPicture(wxART_ERROR));
      break;
    case UpdateOutcome::kNewer:
      picture->SetBitmap(StatusPicture(wxART_TIP));
      break;
    case UpdateOutcome::kUpToDate:
      picture->SetBitmap(StatusPicture(wxART_TICK_MARK));
      break;
  }
  lines->Insert(0, text, 0, wxALL, 5);
  if (answer.outcome == UpdateOutcome::kNewer) {
    const wxString page = wxString::FromUTF8(ProductPageUrl(site));
    lines->Add(new wxHyperlinkCtrl(dlg, wxID_ANY, page, page), 0, wxALL, 5);
  }
  dlg->Fit();
  dlg->CentreOnParent();
  dlg->ShowModal();
  dlg->Destroy();
}

}  // namespace quarn
