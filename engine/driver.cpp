#include "engine/driver.h"

#include <algorithm>
#include <memory>
#include <string>
#include <thread>

#include "engine/image_rows.h"
#include "formats/myfile_ascii.h"
#include "formats/myfile_dbf.h"
#include "formats/myfile_image.h"
#include "formats/myfile_shp.h"
#include "formats/myfile_spring.h"

namespace quarn {

namespace {

constexpr long kProgressEvery = 5000;

enum class DriverError { kPrepare = 5745, kFinish = 5755, kRead = 5845 };

void ReportError(RunReporter& reporter, DriverError error) {
  const std::string code = std::to_string(static_cast<int>(error));
  reporter.Log("Error during transformation of file settings for transformation (#TRANS-" + code +
               ").");
  reporter.MessageBox("Error during transformation (#TRANS-" + code + ")!", "Error", true);
}

// Everything the per-type switches need of the run.
struct RunState {
  MyFile& source;
  FileType sourceType;
  MyFile& target;
  FileType targetType;
  RunReporter& reporter;
  Progress& progress;
  const DriverOptions& options;
  int step = 0;
  PointBlock block;
  long written = 0;
  // How far the step index moves after this step; a hand-over that counts
  // steps differently (SPRING) changes it.
  int stepAdvance = 1;
  int stepCount = 0;
};

// kInvalidParameters: the first image row leaves the target no extent.
enum class HandOver { kOk, kWriteFailed, kInvalidParameters };

// Gives one step's transformed points to the target. New writable types get
// a case here (and in the two switches below); the loop stays as it is.
HandOver HandOverStep(RunState& run) {
  PointBlock& b = run.block;
  switch (run.targetType) {
    case kFileAsciiTable: {
      auto& target = static_cast<MyFileASCII&>(run.target);
      for (int j = 0; j < b.count; ++j) {
        const double* third = b.HasValues() ? &b.values[static_cast<std::size_t>(j)] : nullptr;
        if (!target.WritePoints(&b.coords[2 * static_cast<std::size_t>(j)], third)) {
          return HandOver::kWriteFailed;
        }
        ++run.written;
      }
      return HandOver::kOk;
    }
    case kFileDbase: {
      // A record without a point is still written (empty coordinates), so
      // record numbers stay those of the source.
      if (!static_cast<MyFileDBF&>(run.target).WritePoints(run.step, b)) {
        return HandOver::kWriteFailed;
      }
      if (b.count > 0) ++run.written;
      return HandOver::kOk;
    }
    case kFileShape: {
      // Null shapes are written too: the attribute table copied next to the
      // target matches the shapes by number.
      SHPObject* shape = run.sourceType == kFileShape
                             ? static_cast<MyFileSHP&>(run.source).CurrentShape()
                             : nullptr;
      if (!shape || !static_cast<MyFileSHP&>(run.target).WritePoints(*shape, b)) {
        return HandOver::kWriteFailed;
      }
      run.written += b.count;
      return HandOver::kOk;
    }
    case kFileSpring: {
      if (run.sourceType != kFileSpring) return HandOver::kWriteFailed;
      auto& source = static_cast<MyFileSPRING&>(run.source);
      if (!static_cast<MyFileSPRING&>(run.target).WritePoints(b, source)) {
        return HandOver::kWriteFailed;
      }
      // Structure files count coordinate lines, meshes count nodes.
      run.stepAdvance = source.IsStructure() ? (b.count > 0 ? 1 : 0) : b.count;
      run.written += b.count;
      return HandOver::kOk;
    }
    case kFileImage: {
      if (run.sourceType != kFileImage) return HandOver::kWriteFailed;
      auto& source = static_cast<MyFileImage&>(run.source);
      auto& target = static_cast<MyFileImage&>(run.target);
      // Step 0 carries the outline; the target is sized from it.
      if (!target.HasTarget() && !target.StartTarget(source, b)) {
        return HandOver::kInvalidParameters;
      }
      const int count = std::min(b.count, source.Width());
      // A row that misses the target is reported and the run goes on.
      if (!target.WriteRow(source, run.step, b)) {
        run.reporter.MessageBox(std::to_string(run.step) + "," + std::to_string(count), "Message",
                                false);
      }
      run.written += count;
      if (run.step + 1 == run.stepCount) run.progress.SetMessage("Writing bitmap...");
      return HandOver::kOk;
    }
    default:
      return HandOver::kWriteFailed;
  }
}

// Whether a step without points still goes to the target (SPRING rewrites
// every source line).
bool HandsOverEmptySteps(FileType targetType) {
  return targetType == kFileSpring || targetType == kFileShape || targetType == kFileDbase;
}

// Per-type work after the last step, before the target is put in place.
bool CompleteTargetData(RunState& run) {
  switch (run.targetType) {
    case kFileSpring: {
      run.reporter.BeginBusy("Copying rest of file...");
      const bool ok = static_cast<MyFileSPRING&>(run.target)
                          .CopyRestOfFile(static_cast<MyFileSPRING&>(run.source));
      run.reporter.EndBusy();
      return ok;
    }
    default:
      return true;
  }
}

// Companion files after a complete run; failures are warnings only.
void CopyCompanionFiles(RunState& run) {
  const std::string& from = run.source.Path();
  const std::string& to = run.target.Path();
  const RunOptions& options = run.options.runOptions;
  switch (run.targetType) {
    case kFileShape:
      if (options.shpCopyDbase &&
          (run.sourceType == kFileShape || run.sourceType == kFileDbase)) {
        run.reporter.BeginBusy("Copying dBase file...");
        const bool ok = CopyFileSafely(CompanionPath(from, "dbf"), CompanionPath(to, "dbf"));
        run.reporter.EndBusy();
        if (!ok) run.reporter.Log("Warning: Unable to copy dBase file!");
      }
      break;
    case kFileSpring:
      if (options.springCopy3dDim) {
        const struct {
          const char* ext;
          const char* busy;
          const char* warning;
        } companions[] = {
            {"3d", "Copying 3d file...", "Warning: Unable to copy 3d file!"},
            {"dim", "Copying dim file...", "Warning: Unable to copy dim file!"},
        };
        for (const auto& c : companions) {
          if (!CompanionPresent(CompanionPath(from, c.ext))) continue;
          run.reporter.BeginBusy(c.busy);
          const CompanionCopy done = CopyCompanionIfPresent(CompanionPath(from, c.ext),
                                                            CompanionPath(to, c.ext));
          run.reporter.EndBusy();
          if (done == CompanionCopy::kFailed) run.reporter.Log(c.warning);
        }
      }
      break;
    default:
      break;
  }
}

void UpdateProgress(Progress& progress, int step, int stepCount, bool twoStep) {
  const int p = static_cast<int>(static_cast<double>(step + 1) / stepCount * 100.0);
  progress.Update(p, twoStep ? p / 2 + 50 : p);
}

}  // namespace

std::string CompletionMessage(long written) {
  return "Info: Complete (" + std::to_string(written) + (written == 1 ? " point)." : " points).");
}

RunResult RunFileTransformation(MyFile& source, FileType sourceType, MyFile& target,
                                FileType targetType, const PointPipeline& pipeline,
                                RunReporter& reporter, const DriverOptions& options) {
  RunResult result;
  reporter.Log("Info: Transformation...");
  std::unique_ptr<Progress> progress = reporter.OpenProgress("Transformation...", "");
  progress->Update(0, 0);

  RunState run{source, sourceType, target, targetType, reporter, *progress, options, 0, {}, 0, 1};
  auto fail = [&](DriverError error) {
    ReportError(reporter, error);
    source.Close(true);
    target.Close(false);
    result.outcome = RunOutcome::kFailed;
    result.written = run.written;
    return result;
  };

  const int stepCount = source.GetPointCount();
  run.stepCount = stepCount;
  if (target.Type() != targetType || source.Type() != sourceType ||
      !target.OpenTarget(source, progress.get())) {
    return fail(DriverError::kPrepare);
  }

  bool canceled = false;
  bool extentStarted = false;
  Extent& e = result.extent;
  long processed = 0;
  const auto countOne = [&](int step) {
    if (++processed % kProgressEvery == 0) {
      UpdateProgress(*progress, step, stepCount, options.twoStepDbase);
    }
  };

  MyFileImage* imageTarget =
      targetType == kFileImage ? static_cast<MyFileImage*>(&target) : nullptr;
  const bool imageRows = imageTarget && sourceType == kFileImage && pipeline.IsSmooth();
  std::unique_ptr<ImageRowTransformer> rows;

  for (int step = 0; step < stepCount;) {
    if (!progress->IsRunning()) {
      canceled = true;
      break;
    }
    run.stepAdvance = 1;
    run.step = step;
    if (!source.ReadPoint(step, run.block, true)) return fail(DriverError::kRead);
    PointBlock& b = run.block;
    // A block that does not hold what it claims is a failed read, not a crash.
    const auto count = static_cast<std::size_t>(b.count);
    if (b.count < 0 || b.coords.size() < 2 * count || (b.HasValues() && b.values.size() < count)) {
      return fail(DriverError::kRead);
    }
    double* third = b.HasValues() ? b.values.data() : nullptr;
    // Pixel rows after the outline: the target is sized, so the rows can be
    // interpolated where that puts every pixel where it belongs.
    const bool wholeRow = imageRows && step > 0 && imageTarget->HasTarget();
    if (wholeRow) {
      if (!rows) rows = std::make_unique<ImageRowTransformer>(pipeline, imageTarget->Lattice());
      rows->Transform(b.coords.data(), b.count);
    }
    for (int j = 0; j < b.count; ++j) {
      // A whole row is done already; the step loop asks about a cancel.
      if (!wholeRow && !progress->IsRunning()) {
        canceled = true;
        break;
      }
      double& x = b.coords[2 * static_cast<std::size_t>(j)];
      double& y = b.coords[2 * static_cast<std::size_t>(j) + 1];
      if (!wholeRow) pipeline.Transform(x, y, third ? third + j : nullptr);
      if (!extentStarted) {
        e = {x, y, x, y};
        extentStarted = true;
      } else {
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
      }
      countOne(step);
    }
    if (b.count == 0) countOne(step);
    if (canceled) break;
    if (b.count > 0 || HandsOverEmptySteps(targetType)) {
      // A target that cannot take the points cannot be completed.
      const HandOver handed = HandOverStep(run);
      if (handed == HandOver::kInvalidParameters) {
        reporter.Log("Error: Invalid transformation parameters!");
        progress.reset();
        reporter.MessageBox("Invalid transformation parameters!", "Error", true);
        source.Close(true);
        target.Close(false);
        result.outcome = RunOutcome::kFailed;
        result.written = run.written;
        return result;
      }
      if (handed != HandOver::kOk) return fail(DriverError::kFinish);
    }
    step += run.stepAdvance;
  }
  run.block.Clear();
  result.processed = processed;
  result.written = run.written;

  if (canceled) {
    reporter.Log("Info: Canceled.");
    source.Close(true);
    target.Close(false);
    result.outcome = RunOutcome::kCanceled;
    return result;
  }

  // The points go in place before the run calls itself complete.
  if (!CompleteTargetData(run) || !target.CommitTarget()) return fail(DriverError::kFinish);
  reporter.Log(CompletionMessage(run.written));
  CopyCompanionFiles(run);
  target.SetExtent(result.extent, static_cast<int>(processed));
  progress->Update(100, 100);
  if (options.finishPause.count() > 0) std::this_thread::sleep_for(options.finishPause);
  source.Close(true);
  target.Close(true);
  result.outcome = RunOutcome::kComplete;
  return result;
}

}  // namespace quarn
