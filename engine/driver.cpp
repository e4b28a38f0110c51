#include "engine/driver.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/image_rows.h"
#include "engine/ordered_work.h"
#include "formats/companion_files.h"
#include "formats/pixel_memory.h"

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

// The extent of a block's points, made so that adding the blocks' extents in
// order gives what taking the points one by one gives: the run's first point
// that did not fail starts the extent (a coordinate that is not a number there
// stays so), the others widen it where they are numbers. Failed points have no
// position and no part in it.
struct BlockExtent {
  bool any = false;
  double firstX = 0, firstY = 0;
  double minX = 0, maxX = 0, minY = 0, maxY = 0;  // NaN where no point had a number

  void Take(const PointBlock* blocks, int used) {
    any = false;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    minX = maxX = minY = maxY = nan;
    for (int i = 0; i < used; ++i) {
      const PointBlock& block = blocks[i];
      for (int j = 0; j < block.count; ++j) {
        if (block.Failed(j)) continue;
        const double x = block.coords[2 * static_cast<std::size_t>(j)];
        const double y = block.coords[2 * static_cast<std::size_t>(j) + 1];
        if (!any) {
          any = true;
          firstX = x;
          firstY = y;
        }
        // As fmin and fmax: a NaN is passed over.
        if (x < minX || std::isnan(minX)) minX = x;
        if (x > maxX || std::isnan(maxX)) maxX = x;
        if (y < minY || std::isnan(minY)) minY = y;
        if (y > maxY || std::isnan(maxY)) maxY = y;
      }
    }
  }
  void AddTo(Extent& e, bool& started) const {
    if (!any) return;
    if (!started) {
      e = {firstX, firstY, firstX, firstY};
      started = true;
    }
    if (minX < e.minFirst) e.minFirst = minX;
    if (maxX > e.maxFirst) e.maxFirst = maxX;
    if (minY < e.minSecond) e.minSecond = minY;
    if (maxY > e.maxSecond) e.maxSecond = maxY;
  }
};

// One block of consecutive steps on its way through the workers. The point
// blocks are kept from block to block, so a run allocates nothing once they
// have grown.
struct StepRun {
  std::vector<PointBlock> blocks;
  std::vector<int> steps;  // the step index of each block
  int used = 0;
  bool readFailed = false;  // the step after the used ones could not be read
  // Of a source read to its end: the share read before and after the block.
  double shareBefore = 0.0, shareAfter = 0.0;
  BlockExtent extent;  // of the transformed points
  long failed = 0;     // points without a valid result
};

// A block of work is this many points, or steps, at most: enough to make
// handing it to a worker cheap against transforming it. A step is never split.
constexpr int kBlockPoints = 4096;
constexpr int kBlockSteps = 4096;

// A block that does not hold what it claims is a failed read, not a crash.
bool HoldsWhatItClaims(const PointBlock& block) {
  const auto count = static_cast<std::size_t>(block.count);
  return block.count >= 0 && block.coords.size() >= 2 * count &&
         (!block.HasValues() || block.values.size() >= count);
}

// Transforms every point of an outline, on up to `threads` threads: a large
// image's outline has tens of thousands of points, and the run waits for
// them. A point without a position is marked failed and not a number.
void TransformOutline(PointBlock& outline, const PointPipeline& pipeline, int threads) {
  // Fewer points than this are not worth a thread.
  constexpr int kPointsPerThread = 2000;
  const int n = outline.count;
  std::vector<unsigned char> transformed(static_cast<std::size_t>(std::max(n, 0)), 0);
  const auto transform = [&](int from, int to) {
    for (int j = from; j < to; ++j) {
      const auto k = static_cast<std::size_t>(j);
      transformed[k] =
          pipeline.Transform(outline.coords[2 * k], outline.coords[2 * k + 1], nullptr);
    }
  };
  const int parts = std::clamp(n / kPointsPerThread, 1, std::max(threads, 1));
  const auto bound = [&](int part) {
    return static_cast<int>(static_cast<long long>(n) * part / parts);
  };
  std::vector<std::thread> helpers;
  for (int part = 1; part < parts; ++part)
    helpers.emplace_back(transform, bound(part), bound(part + 1));
  transform(0, bound(1));
  for (std::thread& helper : helpers) helper.join();
  for (int j = 0; j < n; ++j) {
    if (transformed[static_cast<std::size_t>(j)]) continue;
    outline.coords[2 * static_cast<std::size_t>(j)] = std::numeric_limits<double>::quiet_NaN();
    outline.coords[2 * static_cast<std::size_t>(j) + 1] = std::numeric_limits<double>::quiet_NaN();
    outline.MarkFailed(j);
  }
}

// `done`: the share of the source's steps done, 0 to 1.
void UpdateProgress(Progress& progress, double done, bool twoStep) {
  const int p = static_cast<int>(done * 100.0);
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
  // A source read to its end is not counted first: its steps run until it
  // ends, and the progress follows how much of it was read.
  const bool toEnd = source.ReadsToEnd();
  const int stepCount = toEnd ? std::numeric_limits<int>::max() : source.GetPointCount();
  if (target.Type() != targetType || source.Type() != sourceType ||
      !target.OpenTarget(source, progress.get())) {
    return fail(DriverError::kPrepare);
  }

  bool extentStarted = false;
  Extent& e = result.extent;
  long processed = 0;
  long nextUpdate = kProgressEvery;
  bool cancelSeen = false;
  // The progress moves with the points written, so it only grows; a cancel
  // it brings stops the run after the step. A step without points counts one.
  // `share`: how much of a source read to its end was read with the step.
  const auto count = [&](int step, int points, double share) {
    processed += std::max(points, 1);
    for (; nextUpdate <= processed; nextUpdate += kProgressEvery) {
      const double done = toEnd ? share : static_cast<double>(step + 1) / stepCount;
      UpdateProgress(*progress, done, options.twoStepDbase);
      if (!progress->IsRunning()) cancelSeen = true;
    }
  };

  const OrderedWork work(ResolveThreadCount(options.runOptions.threads));
  SetPixelAreaFillThreads(work.Threads());
  std::vector<StepRun> slots(static_cast<std::size_t>(work.Slots()));
  // Each worker interpolates its own image rows.
  std::vector<std::unique_ptr<ImageRowTransformer>> rows(static_cast<std::size_t>(work.Threads()));
  const bool smooth = pipeline.IsSmooth();
  const bool emptySteps = target.TakesEmptySteps();
  bool wholeRows = false;
  PixelLattice lattice;
  int next = 0;  // the next step to read
  double shareRead = 0.0;
  enum class Stop { kNone, kRead, kWrite } stopped = Stop::kNone;

  OrderedStages stages;
  stages.canceled = [&] { return !progress->IsRunning(); };
  stages.read = [&](int slot) {
    StepRun& run = slots[static_cast<std::size_t>(slot)];
    run.used = 0;
    run.readFailed = false;
    if (next >= stepCount) return BlockRead::kEnd;
    int points = 0;
    while (next < stepCount && points < kBlockPoints && run.used < kBlockSteps) {
      if (static_cast<std::size_t>(run.used) == run.blocks.size()) {
        run.blocks.emplace_back();
        run.steps.push_back(0);
      }
      PointBlock& block = run.blocks[static_cast<std::size_t>(run.used)];
      if (!source.ReadPoint(next, block, true) || !HoldsWhatItClaims(block)) {
        // The steps before are written first, as if read one by one.
        run.readFailed = true;
        next = stepCount;
        break;
      }
      if (toEnd && block.count == 0) {
        next = stepCount;
        break;
      }
      run.steps[static_cast<std::size_t>(run.used)] = next;
      ++run.used;
      points += block.count;
      next += block.count > 0 || emptySteps ? source.StepsCovered(block) : 1;
      // More points than a run can number: not a table it can take.
      if (toEnd && next == stepCount) {
        run.readFailed = true;
        break;
      }
    }
    if (toEnd) {
      run.shareBefore = shareRead;
      run.shareAfter = shareRead = std::max(shareRead, source.ReadShare());
    }
    return BlockRead::kBlock;
  };
  stages.work = [&](int slot, int worker) {
    StepRun& run = slots[static_cast<std::size_t>(slot)];
    run.failed = 0;
    for (int i = 0; i < run.used; ++i) {
      PointBlock& block = run.blocks[static_cast<std::size_t>(i)];
      // A reused block keeps no marks from its last step.
      block.failed.clear();
      // Pixel rows of a sized target can be interpolated where that puts
      // every pixel where it belongs.
      if (wholeRows) {
        auto& transformer = rows[static_cast<std::size_t>(worker)];
        if (!transformer) transformer = std::make_unique<ImageRowTransformer>(pipeline, lattice);
        transformer->Transform(block.coords.data(), block.count);
      }
      double* third = block.HasValues() ? block.values.data() : nullptr;
      for (int j = 0; j < block.count; ++j) {
        double& x = block.coords[2 * static_cast<std::size_t>(j)];
        double& y = block.coords[2 * static_cast<std::size_t>(j) + 1];
        // A whole row marks a failed position as not a number.
        const bool ok = wholeRows ? std::isfinite(x) && std::isfinite(y)
                                  : pipeline.Transform(x, y, third ? third + j : nullptr);
        if (ok) continue;
        // Not a number either, for any target that looks at the values alone.
        x = y = std::numeric_limits<double>::quiet_NaN();
        block.MarkFailed(j);
        ++run.failed;
      }
    }
    run.extent.Take(run.blocks.data(), run.used);
    for (int i = 0; i < run.used; ++i) target.PlaceStep(run.blocks[static_cast<std::size_t>(i)]);
  };
  stages.write = [&](int slot) {
    const StepRun& run = slots[static_cast<std::size_t>(slot)];
    run.extent.AddTo(e, extentStarted);
    failed += run.failed;
    for (int i = 0; i < run.used; ++i) {
      const PointBlock& block = run.blocks[static_cast<std::size_t>(i)];
      const int step = run.steps[static_cast<std::size_t>(i)];
      // Spread over the block's steps, as the lines are about as long.
      count(step, block.count,
            run.shareBefore + (run.shareAfter - run.shareBefore) * (i + 1) / run.used);
      if (cancelSeen) return false;
      if (block.count == 0 && !emptySteps) continue;
      // A target that cannot take the points cannot be completed.
      StepHandOver handOver{source, step, block};
      const StepWrite wrote = target.WriteStep(handOver);
      written += handOver.written;
      if (wrote == StepWrite::kFailed) {
        stopped = Stop::kWrite;
        return false;
      }
      // Points that miss the target are reported and the run goes on.
      if (wrote == StepWrite::kPointsMissed) {
        reporter.MessageBox(std::to_string(step) + "," + std::to_string(handOver.written),
                            "Message", false);
      }
      if (step + 1 == stepCount) {
        if (const char* message = target.LastStepMessage()) progress->SetMessage(message);
      }
    }
    if (cancelSeen) return false;
    if (run.readFailed) {
      stopped = Stop::kRead;
      return false;
    }
    return true;
  };

  // A target sized from the source's outline gets it before the first step;
  // the outline's edges belong to the transformed extent.
  if (target.SizedFromOutline()) {
    PointBlock outline;
    if (!source.ReadOutline(outline) || !HoldsWhatItClaims(outline))
      return fail(DriverError::kRead);
    // An outline point without a position leaves the target no size.
    TransformOutline(outline, pipeline, work.Threads());
    BlockExtent edges;
    edges.Take(&outline, 1);
    edges.AddTo(e, extentStarted);
    const StepWrite sized = target.SizeFromOutline(source, outline);
    if (sized == StepWrite::kFailed) return fail(DriverError::kFinish);
    if (sized != StepWrite::kOk) {
      reporter.Log("Error: Invalid transformation parameters!");
      progress.reset();
      reporter.MessageBox("Invalid transformation parameters!", "Error", true);
      return stop(RunOutcome::kFailed);
    }
  }
  const PixelLattice* rowLattice = smooth ? target.RowLattice() : nullptr;
  if (rowLattice) {
    wholeRows = true;
    lattice = *rowLattice;
  }

  const OrderedEnd end = work.Run(stages);
  slots.clear();
  rows.clear();
  result.processed = processed;
  result.written = written;
  result.failed = failed;

  if (end == OrderedEnd::kCanceled || cancelSeen) {
    reporter.Log("Info: Canceled.");
    return stop(RunOutcome::kCanceled);
  }
  if (end == OrderedEnd::kStopped) {
    return fail(stopped == Stop::kRead ? DriverError::kRead : DriverError::kFinish);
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
