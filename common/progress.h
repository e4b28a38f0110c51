#pragma once
// How long operations (runs, bounding-box scans, copies) talk to whoever
// watches them. The window implements these with its progress dialog and log,
// quarn-cli with a terminal bar and standard error, tests with a recorder.
// The engine and the handlers never touch a GUI library directly.
#include <memory>
#include <string_view>

namespace quarn {

// One open progress window. Texts are UTF-8.
class Progress {
 public:
  virtual ~Progress() = default;
  // current: percentage of the current operation; overall: percentage of the
  // whole (ignored when 0 or below). Also the moment a cancel is noticed.
  virtual void Update(int current, int overall) = 0;
  virtual void SetMessage(std::string_view text) = 0;
  virtual void SetStepText(std::string_view text) = 0;
  // False once the user asked to cancel.
  virtual bool IsRunning() const = 0;
};

// Everything else a run reports: log lines, message boxes, busy notices, and
// the progress window it opens for its duration.
class RunReporter {
 public:
  virtual ~RunReporter() = default;
  // A log line: "Info: ...", "Warning: ..." or "Error: ..." (the window adds the time).
  virtual void Log(std::string_view line) = 0;
  // A modal message box with an OK button; `error` selects the error icon.
  virtual void MessageBox(std::string_view text, std::string_view caption, bool error) = 0;
  // A busy notice shown until the next BeginBusy or EndBusy.
  virtual void BeginBusy(std::string_view text) = 0;
  virtual void EndBusy() = 0;
  // Opens the progress window; destroying the result closes it.
  virtual std::unique_ptr<Progress> OpenProgress(std::string_view message,
                                                 std::string_view stepText) = 0;
};

}  // namespace quarn
