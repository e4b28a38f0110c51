#pragma once
// "Command:test_all" in the window: the shared self-test, with the window's
// own source type change and single point fields around each point. No wx:
// the window answers through SinglePointPanel.
#include <array>
#include <string>

#include "engine/selftest.h"

namespace quarn {

// What the self-test shows in the window.
class SinglePointPanel {
 public:
  virtual ~SinglePointPanel() = default;
  // Picks "Single Point" as source file type and applies the change.
  virtual void SelectSinglePointSource() = 0;
  // The point's inputs into the input fields, as typed.
  virtual void ShowPointInput(const std::array<std::string, 3>& input) = 0;
  // The outputs a run wrote; an output left unset shows empty, never a value
  // of an earlier point.
  virtual void ShowPointOutput(const SinglePointFields& fields) = 0;
};

// Runs every point through the same single point path as the start button,
// showing it in the panel as it goes.
class WindowSelfTestHost : public SelfTestHost {
 public:
  WindowSelfTestHost(std::string databaseFolder, SinglePointPanel& panel)
      : SelfTestHost(std::move(databaseFolder)), panel_(panel) {}

  void SelectSinglePointSource() override { panel_.SelectSinglePointSource(); }
  RunResult RunPoint(TransformationSettings& settings, SinglePointFields& fields,
                     RunReporter& reporter) override;

 private:
  SinglePointPanel& panel_;
};

}  // namespace quarn
