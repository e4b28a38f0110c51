#pragma once
// The file handler interface: every file the program reads or writes goes
// through one MyFile subclass, one class per file type.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/write_failure.h"
#include "formats/file_types.h"
#include "formats/geotiff_keys.h"

namespace quarn {

class Progress;
class MyFile;

// Minimum and maximum of the first and second values, in file order.
struct Extent {
  double minFirst = 0.0;
  double minSecond = 0.0;
  double maxFirst = 0.0;
  double maxSecond = 0.0;
};

// What a source keeps of one step for its target beyond the points and the
// line (a shape file's entity with its parts); the handlers derive from it.
// A block carries it, so steps can be read ahead of their writing.
class StepRecord {
 public:
  virtual ~StepRecord() = default;
};

// Points first .. first + count - 1 of a step on the consecutive cells
// cell .. cell + count - 1 of a lattice (cells numbered row by row).
struct CellRun {
  std::int64_t cell = 0;
  int first = 0;
  int count = 0;
};

// The points of one read step: pairs in file order (column 1, column 2) and,
// when the step carries them, one third value per point. The driver keeps
// one block for the whole run and handlers refill it, so a step allocates
// nothing once the block has grown to its largest step.
struct PointBlock {
  std::vector<double> coords;  // 2 * count values
  std::vector<double> values;  // count values, or empty when the step has no third values
  int count = 0;
  std::string line;  // the source line, for handlers that rewrite lines
  // After the transformation: 1 for each point that has no valid result, so
  // the target writes no number for it. Empty while no point of the step failed.
  std::vector<unsigned char> failed;
  int lineState = 0;  // the reader's state after `line` (the section of a SPRING file)
  std::shared_ptr<StepRecord> record;  // null for most types
  // An image row's pixels as its file stores them, for a target that copies
  // them; empty for other steps.
  std::vector<unsigned char> samples;
  // What the target's PlaceStep made of the step, once `placed`: where a
  // target that places points on a lattice puts them, in runs of
  // consecutive cells; the lines a text target writes for them.
  std::vector<CellRun> cellRuns;
  std::string text;
  bool placed = false;

  void Clear() {
    coords.clear();
    values.clear();
    samples.clear();
    cellRuns.clear();
    text.clear();
    placed = false;
    failed.clear();
    count = 0;
    record.reset();
  }
  bool HasValues() const { return !values.empty(); }
  bool Failed(int j) const { return !failed.empty() && failed[static_cast<std::size_t>(j)] != 0; }
  void MarkFailed(int j) {
    if (failed.empty()) failed.assign(static_cast<std::size_t>(count), 0);
    failed[static_cast<std::size_t>(j)] = 1;
  }
  bool AnyFailed() const { return !failed.empty(); }
};

// What a target made of one step.
enum class StepWrite {
  kOk,
  kFailed,          // the target cannot take the points: the run fails
  kNoTargetExtent,  // the outline leaves the target no usable size
  kPointsMissed,    // some points fell outside the target; the run goes on
};

// One step's transformed points on their way to the target.
struct StepHandOver {
  MyFile& source;
  int step;
  const PointBlock& block;
  long written = 0;  // out: the points the target took (failed points not among them)
};

// Where a target puts a position (x, y): on pixel column
// trunc((x - left) * scaleX + 0.5) and row trunc((top - y) * scaleY + 0.5),
// clamped to the last column and row.
struct PixelLattice {
  double left = 0.0;
  double top = 0.0;
  double scaleX = 0.0;  // target pixels per coordinate unit, > 0
  double scaleY = 0.0;
};

// Which companion files the user wants copied.
struct CompanionChoice {
  bool shapeAttributes = true;  // a shape file's attribute table
  bool spring3dDim = true;      // a SPRING file's .3d and .dim files
};

// A file copied into a target's set after a complete run, before the set
// is committed; failures are warnings only.
struct CompanionFile {
  std::string from;
  std::string to;  // the temporary file the target staged; must not exist yet
  const char* busyText;
  const char* warning;
  bool onlyIfPresent;  // a missing source companion is no failure
  std::string place;   // where `to` goes at the commit, for messages
};

// How a preview map draws a file: the points a reader delivers, the shapes
// of a shape file, or the picture of an image.
enum class PreviewDrawing { kPoints, kShapes, kPicture };

// A handler's preview map window; the window layer derives from it.
class PreviewFrame {
 public:
  virtual ~PreviewFrame() = default;
  // The handler is about to delete this window: it must not be reached any more.
  virtual void DetachHandler() {}
};

// Makes the preview window of the handler's type (the window layer implements it).
class PreviewFactory {
 public:
  virtual ~PreviewFactory() = default;
  virtual std::unique_ptr<PreviewFrame> Create(MyFile& file, void* parentWindow, int maxWidth,
                                               int maxHeight) = 0;
};

class MyFile {
 public:
  MyFile(FileType type, bool isTarget, std::string path);
  virtual ~MyFile();
  MyFile(const MyFile&) = delete;
  MyFile& operator=(const MyFile&) = delete;

  FileType Type() const { return type_; }
  bool IsTarget() const { return isTarget_; }
  const std::string& Path() const { return path_; }

  // --- The eight operations every handler answers ----------------------------
  // Replaces the preview window by a new one made by `factory`; false when
  // the factory made none.
  virtual bool ShowMap(PreviewFactory& factory, void* parentWindow, int maxWidth, int maxHeight);
  // Whether the file can serve as a source.
  virtual bool IsValid();
  // True when the extent comes from header data without a scan.
  virtual bool HasHeaderExtent() const;
  virtual bool CanShowMap() const;
  // Fills `extent`. Scanning types scan once and cache. With a progress
  // window the scan reports to it and returns false when the user cancels.
  virtual bool GetBoundingBox(Extent& extent, Progress* progress);
  // The first two points of the file (grids: the first cell and the next one).
  virtual bool GetFirstCoordinates(double first[2], double second[2]);
  // Number of read steps the driver makes.
  virtual int GetPointCount();
  // Closes the file. With keep = false a target deletes what it wrote; a
  // source is never deleted.
  virtual void Close(bool keep);

  // --- The steps of a run -----------------------------------------------------
  // Prepares the target before the first step.
  virtual bool OpenTarget(MyFile& source, Progress* progress);
  // Reads step `index` of a source into `block` (third values only when
  // `wantValues` and the file has them). count 0 means the step has no point.
  virtual bool ReadPoint(int index, PointBlock& block, bool wantValues);
  // A target sized from its source's transformed outline (images): before
  // the first step the run reads the source's outline, transforms it and
  // hands it to SizeFromOutline.
  virtual bool SizedFromOutline() const { return false; }
  // How many of the GetPointCount steps a block just read counts for (SPRING
  // files count otherwise); a block without points that no target takes
  // always counts for one.
  virtual int StepsCovered(const PointBlock&) const { return 1; }
  // A source that a run reads to its end rather than through GetPointCount
  // steps, so that counting them takes no pass over the file of its own: a
  // step without points is its end, and ReadShare (0 to 1, growing) tells
  // how much of it has been read.
  virtual bool ReadsToEnd() const { return false; }
  virtual double ReadShare() const { return 0.0; }
  // The source's outline for such a target; false for types without one.
  virtual bool ReadOutline(PointBlock& block);
  // Sizes the target from `outline`, transformed: kOk, kNoTargetExtent, or
  // kFailed when the target cannot be made (FailureReason says why).
  virtual StepWrite SizeFromOutline(MyFile& source, const PointBlock& outline);
  // Whether a step without points still goes to the target (records and
  // lines are rewritten one for one).
  virtual bool TakesEmptySteps() const { return false; }
  // Work on one step's transformed points that can be done before its turn
  // to be written, on a worker thread beside others: it reads only what was
  // fixed before the first step and changes only the block.
  virtual void PlaceStep(PointBlock&) const {}
  // Writes one step's transformed points.
  virtual StepWrite WriteStep(StepHandOver& step);
  // The progress message once the last step is written; null for none.
  virtual const char* LastStepMessage() const { return nullptr; }
  // Where whole transformed rows may be interpolated (sized image targets);
  // null while every point is transformed on its own.
  virtual const PixelLattice* RowLattice() const { return nullptr; }
  // Work after the last step, before the target is put in place: its busy
  // text (null: nothing to do) and the work.
  virtual const char* CompletionBusyText() const { return nullptr; }
  virtual bool CompleteFromSource(MyFile& source);
  // After a complete run: puts everything written in place. False when the
  // target could not be completed (then nothing of it is kept).
  virtual bool CommitTarget();
  // Files copied into the target's set after a complete run.
  virtual std::vector<CompanionFile> Companions(const MyFile& source,
                                                const CompanionChoice& choice) const;
  // Whether a run to this target first copies the source's other fields (its
  // progress then runs in two halves).
  virtual bool IsTwoStepTarget() const { return false; }
  // Whether this source fixes the source coordinates to geographic (a raw
  // grid laid out in degrees).
  virtual bool FixesGeographicSource() const { return false; }
  // A fresh reader of the same file with the same settings, so a preview
  // reads its own pass; null for a type without point reading.
  virtual std::unique_ptr<MyFile> MakeReader() const { return nullptr; }
  virtual PreviewDrawing Drawing() const { return PreviewDrawing::kPoints; }
  // The save dialog's wildcard for a target written from this source; empty:
  // the target type's own.
  virtual std::string_view TargetFilter() const { return {}; }

  // The target's coordinate system as its .prj companion holds it (ESRI
  // WKT1); empty when it cannot be described. Targets that carry a system
  // write it with their other companions and remove it with them.
  void SetCompanionPrj(std::string text) { prjText_ = std::move(text); }
  // The same system as GeoTIFF keys, for targets that hold it so.
  void SetGeoKeys(GeoKeySystem keys) { geoKeys_ = std::move(keys); }
  // Whether this target would carry its system but has none it can write.
  virtual bool LacksSystem() const { return false; }

  // Why the last step of a target failed: the file and the system's reason
  // ("/data/out.tif: Permission denied"); empty when the step's own message
  // says all that is known.
  std::string FailureReason() const { return failure_.Text(); }

  // Stores the extent and point count of a file just written (or scanned),
  // with the state of the file they describe.
  void SetExtent(const Extent& extent, int pointCount);
  // Forgets a stored extent and point count when the file changed since they
  // were taken (grown, shrunk, replaced), so they are worked out again.
  void ForgetExtentIfChanged();
  // Whether a source's file opens for reading now; `why` (may be null) then
  // says why not.
  virtual bool SourceReadable(std::string* why) const;
  bool ExtentKnown() const { return extentKnown_; }
  const Extent& CachedExtent() const { return extent_; }

  PreviewFrame* Preview() const { return preview_.get(); }
  // The user closed the preview window itself: forget it without deleting.
  PreviewFrame* ReleasePreview() { return preview_.release(); }

 protected:
  // Deletes the preview window after telling it its handler lets go.
  void DropPreview();
  // Records why `path` failed: the system's text for `error` (an errno value).
  void SetFailureReason(const std::string& path, int error);
  void SetFailureReason(const std::string& reason);

  const FileType type_;
  const bool isTarget_;
  std::string path_;
  std::unique_ptr<PreviewFrame> preview_;
  bool extentKnown_ = false;
  Extent extent_;
  int pointCount_ = 0;
  std::string prjText_;
  GeoKeySystem geoKeys_;
  WriteFailure failure_;  // a target's failure: file and reason

 private:
  // What identifies the state of the file behind a stored extent.
  struct FileState {
    bool exists = false;
    unsigned long long device = 0, inode = 0;
    long long size = 0, modifiedSeconds = 0, modifiedNanoseconds = 0;
    bool operator==(const FileState& o) const;
  };
  static FileState StateOf(const std::string& path);
  FileState extentState_;
};

// Whether two paths name the same file (same path, or both exist and are one inode).
bool IsSameFile(const std::string& a, const std::string& b);

}  // namespace quarn
