// Checks the GUI test harness itself: a real frame under Xvfb and a modal
// message box answered by wxTEST_DIALOG.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include "testsupport/gui_test.h"

TEST(GuiHarness, FrameShowsAndModalIsAnswered) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "harness");
  frame->Show();
  quarn::testing::FlushEvents();
  EXPECT_TRUE(frame->IsShown());
  int answer = 0;
  wxTEST_DIALOG(answer = wxMessageBox("Save?", "Question", wxYES_NO | wxCANCEL, frame),
                wxExpectModal<wxMessageDialog>(wxNO));
  EXPECT_EQ(answer, wxNO);
  frame->Destroy();
  quarn::testing::FlushEvents();
}
