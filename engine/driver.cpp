#include "engine/driver.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/image_rows.h"
#include "formats/companion_files.h"

namespace quarn {

namespace {

constexpr long kProgressEvery = 5000;

enum class DriverError { kPrepare = 5745, kFinish = 5755, kRead = 5845 };

// The code's message, then `why` when known; a target's failing file and
// the system's reason (`boxToo`) go in the box as well.
void ReportError(RunReporter& reporter, DriverError error, const std::string& why = {},
                 bool boxToo = false) {
  const std::string code = std::to_string(static_cast<int>(error));
  reporter.Log("Error during transformation of file settings for transformation (#TRANS-" + code +
               ")." + (why.empty() ? "" : " " + why));
  reporter.MessageBox("Error during transformation (#TRANS-" + code + ")!" +
                          (why.empty() || !boxToo ? "" : " " + why),
                      "Error", true);
}

// Copies the target's companion files into the places it staged for them,
// before it is committed, so they go in place with it. Failures are
// warnings only, returned to be logged once the run is complete.
std::vector<std::string> CopyCompanionFiles(const MyFile& source, const MyFile& target,
                                            RunReporter& reporter, const DriverOptions& options) {
  const RunOptions& run = options.runOptions;
  const CompanionChoice choice{run.shpCopyDbase, run.springCopy3dDim};
  std::vector<std::string> warnings;
  for (const CompanionFile& c : target.Companions(source, choice)) {
    if (c.onlyIfPresent && !CompanionPresent(c.from)) continue;
    reporter.BeginBusy(c.busyText);
    bool readFailed = false;
    const bool ok = CopyToNewFile(c.from, c.to, &readFailed);
    const int cause = errno;
    reporter.EndBusy();
    if (!ok) {
      const std::string& file = readFailed || c.place.empty() ? c.from : c.place;
      warnings.push_back(std::string(c.warning) + " " + file + ": " + std::strerror(cause));
    }
  }
  return warnings;
}

void UpdateProgress(Progress& progress, int step, int stepCount, bool twoStep) {
  const int p = static_cast<int>(static_cast<double>(step + 1) / stepCount * 100.0);
  progress.Update(p, twoStep ? p / 2 + 50 : p);
}

}  // namespace

std::string CompletionMessage(long written, long failed) {
  std::string text =
      "Info: Complete (" + std::to_string(written) + (written == 1 ? " point)." : " points).");
  if (failed > 0) {
    text += " " + std::to_string(failed) + (failed == 1 ? " point" : " points") +
            " failed: " + kNoValidPosition + ".";
  }
  return text;
}

RunResult RunFileTransformation(MyFile& source, FileType sourceType, MyFile& target,
                                FileType targetType, const PointPipeline& pipeline,
                                RunReporter& reporter, const DriverOptions& options) {
  RunResult result;
  reporter.Log("Info: Transformation...");
  std::unique_ptr<Progress> progress = reporter.OpenProgress("Transformation...", "");
  progress->Update(0, 0);

  long written = 0;
  long failed = 0;
  auto stop = [&](RunOutcome outcome) {
    source.Close(true);
    target.Close(false);
    result.outcome = outcome;
    result.written = written;
    result.failed = failed;
    return result;
  };
  auto fail = [&](DriverError error, const std::string& why = {}) {
    if (why.empty()) {
      ReportError(reporter, error, target.FailureReason(), true);
    } else {
      ReportError(reporter, error, why);
    }
    return stop(RunOutcome::kFailed);
  };

  // The run covers the source as it is now: gone is an error, not an empty
  // file, and a count taken before it changed is taken again.
  std::string unreadable;
  if (!source.SourceReadable(&unreadable)) {
    return fail(DriverError::kRead,
                "The source file cannot be opened: " + source.Path() + ": " + unreadable + ".");
  }
  source.ForgetExtentIfChanged();
  const int stepCount = source.GetPointCount();
  if (target.Type() != targetType || source.Type() != sourceType ||
      !target.OpenTarget(source, progress.get())) {
    return fail(DriverError::kPrepare);
  }

  bool canceled = false;
  bool extentStarted = false;
  Extent& e = result.extent;
  const auto widenExtent = [&](double x, double y) {
    if (!extentStarted) {
      e = {x, y, x, y};
      extentStarted = true;
      return;
    }
    if (x < e.minFirst) {
      e.minFirst = x;
    } else if (x > e.maxFirst) {
      e.maxFirst = x;
    }
    if (y < e.minSecond) {
      e.minSecond = y;
    } else if (y > e.maxSecond) {
      e.maxSecond = y;
    }
  };
  long processed = 0;
  const auto countOne = [&](int step) {
    if (++processed % kProgressEvery == 0) {
      UpdateProgress(*progress, step, stepCount, options.twoStepDbase);
    }
  };
  // A block that does not hold what it claims is a failed read, not a crash.
  const auto holdsItsPoints = [](const PointBlock& b) {
    const auto count = static_cast<std::size_t>(b.count);
    return b.count >= 0 && b.coords.size() >= 2 * count &&
           (!b.HasValues() || b.values.size() >= count);
  };

  const bool smooth = pipeline.IsSmooth();
  std::unique_ptr<ImageRowTransformer> rows;
  PointBlock block;

  // A target sized from the source's outline gets it before the first step;
  // the outline's edges belong to the transformed extent.
  if (target.SizedFromOutline()) {
    if (!source.ReadOutline(block) || !holdsItsPoints(block)) return fail(DriverError::kRead);
    for (int j = 0; j < block.count; ++j) {
      double& x = block.coords[2 * static_cast<std::size_t>(j)];
      double& y = block.coords[2 * static_cast<std::size_t>(j) + 1];
      // An outline point without a position leaves the target no size.
      if (!pipeline.Transform(x, y, nullptr)) {
        x = y = std::nan("");
        continue;
      }
      widenExtent(x, y);
    }
    const StepWrite sized = target.SizeFromOutline(source, block);
    if (sized == StepWrite::kFailed) return fail(DriverError::kFinish);
    if (sized != StepWrite::kOk) {
      reporter.Log("Error: Invalid transformation parameters!");
      progress.reset();
      reporter.MessageBox("Invalid transformation parameters!", "Error", true);
      return stop(RunOutcome::kFailed);
    }
  }

  for (int step = 0; step < stepCount;) {
    if (!progress->IsRunning()) {
      canceled = true;
      break;
    }
    if (!source.ReadPoint(step, block, true) || !holdsItsPoints(block)) {
      return fail(DriverError::kRead);
    }
    double* third = block.HasValues() ? block.values.data() : nullptr;
    // Pixel rows of a sized target can be interpolated where that puts every
    // pixel where it belongs.
    const PixelLattice* lattice = smooth ? target.RowLattice() : nullptr;
    const bool wholeRow = lattice != nullptr;
    if (wholeRow) {
      if (!rows) rows = std::make_unique<ImageRowTransformer>(pipeline, *lattice);
      rows->Transform(block.coords.data(), block.count);
    }
    for (int j = 0; j < block.count; ++j) {
      // A whole row is done already; the step loop asks about a cancel.
      if (!wholeRow && !progress->IsRunning()) {
        canceled = true;
        break;
      }
      double& x = block.coords[2 * static_cast<std::size_t>(j)];
      double& y = block.coords[2 * static_cast<std::size_t>(j) + 1];
      // A whole row marks a failed position as not a number.
      const bool ok = wholeRow ? std::isfinite(x) && std::isfinite(y)
                               : pipeline.Transform(x, y, third ? third + j : nullptr);
      if (!ok) {
        // Not a number either, for any target that looks at the values alone.
        x = y = std::nan("");
        block.MarkFailed(j);
        ++failed;
        countOne(step);
        continue;
      }
      widenExtent(x, y);
      countOne(step);
    }
    if (block.count == 0) countOne(step);
    if (canceled) break;
    int advance = 1;
    if (block.count > 0 || target.TakesEmptySteps()) {
      // A target that cannot take the points cannot be completed.
      StepHandOver handOver{source, step, block};
      const StepWrite wrote = target.WriteStep(handOver);
      written += handOver.written;
      if (wrote == StepWrite::kFailed) return fail(DriverError::kFinish);
      // Points that miss the target are reported and the run goes on.
      if (wrote == StepWrite::kPointsMissed) {
        reporter.MessageBox(std::to_string(step) + "," + std::to_string(handOver.written),
                            "Message", false);
      }
      advance = handOver.advance;
      if (step + 1 == stepCount) {
        if (const char* message = target.LastStepMessage()) progress->SetMessage(message);
      }
    }
    step += advance;
  }
  block.Clear();
  result.processed = processed;
  result.written = written;
  result.failed = failed;

  if (canceled) {
    reporter.Log("Info: Canceled.");
    return stop(RunOutcome::kCanceled);
  }

  // The points go in place before the run calls itself complete.
  bool completed = true;
  if (const char* busy = target.CompletionBusyText()) {
    reporter.BeginBusy(busy);
    completed = target.CompleteFromSource(source);
    reporter.EndBusy();
  }
  if (!completed) return fail(DriverError::kFinish);
  const std::vector<std::string> warnings = CopyCompanionFiles(source, target, reporter, options);
  if (!target.CommitTarget()) return fail(DriverError::kFinish);
  reporter.Log(CompletionMessage(written, failed));
  for (const std::string& warning : warnings) reporter.Log(warning);
  target.SetExtent(result.extent, static_cast<int>(processed));
  progress->Update(100, 100);
  if (options.finishPause.count() > 0) std::this_thread::sleep_for(options.finishPause);
  source.Close(true);
  target.Close(true);
  result.outcome = RunOutcome::kComplete;
  return result;
}

}  // namespace quarn
