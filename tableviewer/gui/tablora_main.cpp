// tablora: opens the table named on the command line, if any.
#include <wx/app.h>
#include <wx/image.h>

#include "tableviewer/gui/table_frame.h"

namespace {

class TabloraApp : public wxApp {
 public:
  bool OnInit() override {
    wxInitAllImageHandlers();
    auto* frame = new quarn::tablora::TableFrame();
    if (argc > 1 && frame->LoadTable(argv[1])) frame->Centre();
    frame->Show();
    return true;
  }
};

}  // namespace

wxIMPLEMENT_APP(TabloraApp);
