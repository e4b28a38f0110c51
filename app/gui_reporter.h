#pragma once
// The run reporter of the window: log lines into the frame's log, message
// boxes, busy notices and the progress dialog.
#include <memory>
#include <string>
#include <string_view>

#include <wx/string.h>

#include "common/progress.h"

class wxBusyInfo;
class wxWindow;

namespace quarn {

class MainFrame;

// Engine texts are UTF-8, but paths and names may carry file bytes; those
// are read as the single-byte code page.
wxString FromEngineText(std::string_view text);

class GuiReporter : public RunReporter {
 public:
  explicit GuiReporter(MainFrame& frame);
  ~GuiReporter() override;
  void Log(std::string_view line) override;
  void MessageBox(std::string_view text, std::string_view caption, bool error) override;
  void BeginBusy(std::string_view text) override;
  void EndBusy() override;
  std::unique_ptr<Progress> OpenProgress(std::string_view message,
                                         std::string_view stepText) override;

 private:
  MainFrame& frame_;
  std::unique_ptr<wxBusyInfo> busy_;
};

}  // namespace quarn
