#pragma once
// ESRI shape files: one entity is one read step, its vertices are the step's
// points. A shape target receives each source entity with its vertices and
// bounds rewritten; parts, part types and M values pass through.
#include <string>

#include "common/handles.h"
#include "formats/myfile.h"
#include "formats/myfile_dbf_io.h"

namespace quarn {

class MyFileSHP : public MyFile {
 public:
  MyFileSHP(bool isTarget, std::string path);
  ~MyFileSHP() override;

  bool IsValid() override;
  bool HasHeaderExtent() const override { return true; }
  bool CanShowMap() const override { return true; }
  // The bounds in the file header (no scan, nothing cached).
  bool GetBoundingBox(Extent& extent, Progress* progress) override;
  // Not offered for shape files.
  bool GetFirstCoordinates(double first[2], double second[2]) override;
  // The entity count; 0 when the file cannot be opened.
  int GetPointCount() override;
  void Close(bool keep) override;

  // Entity `index`: every vertex, with Z as third values. The entity is kept
  // for the hand-over (CurrentShape). An entity that cannot be read fails
  // the step; a null shape is a step without points.
  bool ReadPoint(int index, PointBlock& block, bool wantValues) override;
  SHPObject* CurrentShape() const { return shape_.get(); }

  // Creates the target (same shape type as the source) beside its path;
  // CommitTarget puts .shp and .shx in place.
  bool OpenTarget(MyFile& source, Progress* progress) override;
  bool CommitTarget() override;
  // Writes `shape` with the step's transformed vertices (Z from the third
  // values, 0 without them) and recomputed X, Y and Z bounds.
  bool WritePoints(SHPObject& shape, const PointBlock& block);
  // Null shapes are written too: the attribute table copied next to the
  // target matches the shapes by number.
  bool TakesEmptySteps() const override { return true; }
  PreviewDrawing Drawing() const override { return PreviewDrawing::kShapes; }
  // The source's current entity with the step's points; only shape sources.
  StepWrite WriteStep(StepHandOver& step) override;
  // The attribute table of a shape or dBase source.
  std::vector<CompanionFile> Companions(const MyFile& source,
                                        const CompanionChoice& choice) const override;

  // The shape type of the file; -1 when it cannot be opened.
  int ShapeType() const;

 private:
  ShpHandle shp_;  // the source being read, or the target being written
  bool readerStarted_ = false;
  ShpObjectPtr shape_;
  void RemoveTemporaries();

  std::string tempShp_;
  std::string tempShx_;
  std::string tempPrj_;  // empty when the target gets no .prj
  bool committed_ = false;
  WriteWatch written_;  // the target's .shp and .shx
};

// `path` with its last three characters replaced by `ext` (the companion
// file naming of shape and SPRING files: "a.shp" -> "a.dbf", "a.net" -> "a.3d").
std::string CompanionPath(const std::string& path, const std::string& ext);

// Copies a file over another through a temporary sibling, so that a failed
// copy leaves the old target as it was.
bool CopyFileSafely(const std::string& from, const std::string& to);

// A temporary sibling of `target` ending in `ext` (".dbf", ".shp") as
// Shapelib spells it, so the library creates exactly the file later renamed.
std::string LibraryTempPath(const std::string& target, const char* ext);

// Whether `type` is one of the shape types the format defines (the library
// cannot write any other).
bool IsKnownShapeType(int type);

// Whether `path` ends in `ext` ("." included), ignoring case.
bool HasExtension(const std::string& path, const char* ext);

}  // namespace quarn
