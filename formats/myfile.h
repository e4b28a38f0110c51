#pragma once
// The file handler interface: every file the program reads or writes goes
// through one MyFile subclass, one class per file type.
#include <memory>
#include <string>
#include <vector>

#include "formats/file_types.h"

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

// The points of one read step: pairs in file order (column 1, column 2) and,
// when the step carries them, one third value per point. The driver keeps
// one block for the whole run and handlers refill it, so a step allocates
// nothing once the block has grown to its largest step.
struct PointBlock {
  std::vector<double> coords;  // 2 * count values
  std::vector<double> values;  // count values, or empty when the step has no third values
  int count = 0;
  std::string line;  // the source line, for handlers that rewrite lines

  void Clear() {
    coords.clear();
    values.clear();
    count = 0;
  }
  bool HasValues() const { return !values.empty(); }
};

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

  // --- What the driver calls through its switch on the type code ------------
  // Prepares the target before the first step.
  virtual bool OpenTarget(MyFile& source, Progress* progress);
  // Reads step `index` of a source into `block` (third values only when
  // `wantValues` and the file has them). count 0 means the step has no point.
  virtual bool ReadPoint(int index, PointBlock& block, bool wantValues);
  // After a complete run: puts everything written in place. False when the
  // target could not be completed (then nothing of it is kept).
  virtual bool CommitTarget();

  // The target's coordinate system as its .prj companion holds it (ESRI
  // WKT1); empty when it cannot be described. Targets that carry a system
  // write it with their other companions and remove it with them.
  void SetCompanionPrj(std::string text) { prjText_ = std::move(text); }

  // Stores the extent and point count of a file just written.
  void SetExtent(const Extent& extent, int pointCount);
  bool ExtentKnown() const { return extentKnown_; }
  const Extent& CachedExtent() const { return extent_; }

  PreviewFrame* Preview() const { return preview_.get(); }
  // The user closed the preview window itself: forget it without deleting.
  PreviewFrame* ReleasePreview() { return preview_.release(); }

 protected:
  // Deletes the preview window after telling it its handler lets go.
  void DropPreview();

  const FileType type_;
  const bool isTarget_;
  std::string path_;
  std::unique_ptr<PreviewFrame> preview_;
  bool extentKnown_ = false;
  Extent extent_;
  int pointCount_ = 0;
  std::string prjText_;
};

// Whether two paths name the same file (same path, or both exist and are one inode).
bool IsSameFile(const std::string& a, const std::string& b);

}  // namespace quarn
