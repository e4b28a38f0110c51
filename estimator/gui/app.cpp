// quarn-7: estimates Helmert parameters from identical points. No arguments.
#include <wx/app.h>
#include <wx/image.h>

#include "estimator/gui/estimator_frame.h"

namespace {

class MyApp7 : public wxApp {
 public:
  bool OnInit() override {
    wxInitAllImageHandlers();
    auto* frame = new quarn::estimator::EstimatorFrame;  // owned by wx, deleted when closed
    frame->Centre();
    frame->Show();
    return true;
  }
};

}  // namespace

wxIMPLEMENT_APP(MyApp7);
