#pragma once
// A reporter that records what a run reports, and a simple pipeline, for
// driving runs in tests without a window.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/driver.h"

namespace quarn {

// Progress that records its updates and cancels at a chosen update.
class RecordingProgress : public Progress {
 public:
  RecordingProgress(std::vector<std::pair<int, int>>& updates, int cancelAtUpdate)
      : updates_(updates), cancelAt_(cancelAtUpdate) {}
  void Update(int current, int overall) override {
    updates_.emplace_back(current, overall);
    if (cancelAt_ > 0 && static_cast<int>(updates_.size()) >= cancelAt_) running_ = false;
  }
  void SetMessage(std::string_view) override {}
  void SetStepText(std::string_view) override {}
  bool IsRunning() const override { return running_; }

 private:
  std::vector<std::pair<int, int>>& updates_;
  int cancelAt_;
  bool running_ = true;
};

class RecordingReporter : public RunReporter {
 public:
  void Log(std::string_view line) override { log.emplace_back(line); }
  void MessageBox(std::string_view text, std::string_view caption, bool error) override {
    boxes.push_back(std::string(caption) + (error ? "!" : "") + ": " + std::string(text));
  }
  void BeginBusy(std::string_view) override {}
  void EndBusy() override {}
  std::unique_ptr<Progress> OpenProgress(std::string_view message,
                                         std::string_view stepText) override {
    EXPECT_EQ(message, "Transformation...");
    EXPECT_EQ(stepText, "");
    ++opened;
    return std::make_unique<RecordingProgress>(updates, cancelAtUpdate);
  }

  std::vector<std::string> log;
  std::vector<std::string> boxes;
  std::vector<std::pair<int, int>> updates;
  int cancelAtUpdate = 0;
  int opened = 0;
};

// x -> 2x + 1, y -> y - 1, third -> third + 100.
class AffinePipeline : public PointPipeline {
 public:
  bool Transform(double& c1, double& c2, double* third) const override {
    c1 = 2 * c1 + 1;
    c2 = c2 - 1;
    if (third) *third += 100;
    return true;
  }
};

// The affine pipeline, except that a point with c2 == kFailing has no result.
class FailingPipeline : public AffinePipeline {
 public:
  static constexpr int kFailing = 95;
  bool Transform(double& c1, double& c2, double* third) const override {
    if (c2 == kFailing) return false;
    return AffinePipeline::Transform(c1, c2, third);
  }
};

}  // namespace quarn
