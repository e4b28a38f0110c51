#include "formats/myfile_shp.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "common/safe_replace.h"
#include "formats/myfile_dbf_io.h"

namespace quarn {

std::string LibraryTempPath(const std::string& target, const char* ext) {
  std::string temp = TempSiblingPath(target);
  if (temp.empty()) return temp;
  const auto slash = temp.find_last_of('/');
  const auto dot = temp.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) temp.resize(dot);
  return temp + ext;
}

bool IsKnownShapeType(int type) {
  switch (type) {
    case SHPT_NULL:
    case SHPT_POINT:
    case SHPT_ARC:
    case SHPT_POLYGON:
    case SHPT_MULTIPOINT:
    case SHPT_POINTZ:
    case SHPT_ARCZ:
    case SHPT_POLYGONZ:
    case SHPT_MULTIPOINTZ:
    case SHPT_POINTM:
    case SHPT_ARCM:
    case SHPT_POLYGONM:
    case SHPT_MULTIPOINTM:
    case SHPT_MULTIPATCH:
      return true;
    default:
      return false;
  }
}

bool HasExtension(const std::string& path, const char* ext) {
  const std::size_t n = std::strlen(ext);
  if (path.size() <= n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(path[path.size() - n + i])) !=
        std::tolower(static_cast<unsigned char>(ext[i]))) {
      return false;
    }
  }
  return true;
}

std::string CompanionPath(const std::string& path, const std::string& ext) {
  if (path.size() < 3) return ext;
  return path.substr(0, path.size() - 3) + ext;
}

StepWrite MyFileSHP::WriteStep(StepHandOver& step) {
  SHPObject* shape = step.source.Type() == kFileShape
                         ? static_cast<const MyFileSHP&>(step.source).CurrentShape()
                         : nullptr;
  if (!shape || !WritePoints(*shape, step.block)) return StepWrite::kFailed;
  step.written = step.block.AnyFailed() ? 0 : step.block.count;
  return StepWrite::kOk;
}

std::vector<CompanionFile> MyFileSHP::Companions(const MyFile& source,
                                                 const CompanionChoice& choice) const {
  if (!choice.shapeAttributes || (source.Type() != kFileShape && source.Type() != kFileDbase)) {
    return {};
  }
  return {{CompanionPath(source.Path(), "dbf"), CompanionPath(path_, "dbf"),
           "Copying dBase file...", "Warning: Unable to copy dBase file!", false}};
}

bool CopyFileSafely(const std::string& from, const std::string& to) {
  if (IsSameFile(from, to)) return false;
  FileHandle in(std::fopen(from.c_str(), "rb"));
  if (!in) return false;
  const std::string temp = TempSiblingPath(to);
  bool ok = true;
  {
    FileHandle out(CreateTempFile(temp));
    if (!out) return false;
    std::vector<char> buffer(1 << 16);
    for (;;) {
      const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), in.get());
      if (n > 0 && std::fwrite(buffer.data(), 1, n, out.get()) != n) {
        ok = false;
        break;
      }
      if (n < buffer.size()) {
        ok = !std::ferror(in.get());
        break;
      }
    }
    if (std::fflush(out.get()) != 0) ok = false;
    if (std::fclose(out.release()) != 0) ok = false;
  }
  if (!ok) {
    DiscardTemp(temp);
    return false;
  }
  return CommitReplace(temp, to);
}

MyFileSHP::MyFileSHP(bool isTarget, std::string path)
    : MyFile(kFileShape, isTarget, std::move(path)) {}

MyFileSHP::~MyFileSHP() { Close(true); }

bool MyFileSHP::IsValid() {
  ShpHandle shp(SHPOpenLL(path_.c_str(), "rb", BufferedShapelibHooks()));
  return shp != nullptr;
}

bool MyFileSHP::GetBoundingBox(Extent& extent, Progress*) {
  ShpHandle shp(SHPOpenLL(path_.c_str(), "rb", BufferedShapelibHooks()));
  if (!shp) return false;
  int entities = 0;
  int type = 0;
  double minBound[4] = {};
  double maxBound[4] = {};
  SHPGetInfo(shp.get(), &entities, &type, minBound, maxBound);
  extent = {minBound[0], minBound[1], maxBound[0], maxBound[1]};
  return true;
}

bool MyFileSHP::GetFirstCoordinates(double[2], double[2]) { return false; }

int MyFileSHP::GetPointCount() {
  ShpHandle shp(SHPOpenLL(path_.c_str(), "rb", BufferedShapelibHooks()));
  if (!shp) return 0;
  int entities = 0;
  SHPGetInfo(shp.get(), &entities, nullptr, nullptr, nullptr);
  return entities;
}

int MyFileSHP::ShapeType() const {
  ShpHandle shp(SHPOpenLL(path_.c_str(), "rb", BufferedShapelibHooks()));
  if (!shp) return -1;
  int entities = 0;
  int type = -1;
  SHPGetInfo(shp.get(), &entities, &type, nullptr, nullptr);
  return type;
}

bool MyFileSHP::ReadPoint(int index, PointBlock& block, bool wantValues) {
  block.Clear();
  shape_.reset();
  if (!readerStarted_) {
    readerStarted_ = true;
    shp_.reset(SHPOpenLL(path_.c_str(), "rb", BufferedShapelibHooks()));
  }
  if (!shp_) return false;
  shape_.reset(SHPReadObject(shp_.get(), index));
  if (!shape_) return false;
  const SHPObject& s = *shape_;
  const int n = s.nVertices > 0 && s.padfX && s.padfY ? s.nVertices : 0;
  block.coords.resize(2 * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    block.coords[2 * static_cast<std::size_t>(i)] = s.padfX[i];
    block.coords[2 * static_cast<std::size_t>(i) + 1] = s.padfY[i];
  }
  if (wantValues && n > 0) {
    if (s.padfZ) {
      block.values.assign(s.padfZ, s.padfZ + n);
    } else {
      block.values.assign(static_cast<std::size_t>(n), 0.0);
    }
  }
  block.count = n;
  return true;
}

bool MyFileSHP::OpenTarget(MyFile& source, Progress*) {
  if (source.Type() != kFileShape || !HasExtension(path_, ".shp") ||
      IsSameFile(path_, source.Path())) {
    return false;
  }
  const int type = static_cast<MyFileSHP&>(source).ShapeType();
  if (!IsKnownShapeType(type)) return false;
  if (shp_) {
    shp_.reset();
    RemoveTemporaries();
  }
  committed_ = false;
  tempShp_ = LibraryTempPath(path_, ".shp");
  if (tempShp_.empty()) return false;
  tempShx_ = CompanionPath(tempShp_, "shx");  // the library writes both in one folder
  tempPrj_.clear();
  if (!prjText_.empty()) {
    tempPrj_ = CompanionPath(tempShp_, "prj");
    FileHandle prj(CreateTempFile(tempPrj_));
    const bool written = prj && std::fwrite(prjText_.data(), 1, prjText_.size(), prj.get()) == prjText_.size() &&
                         std::fclose(prj.release()) == 0;
    if (!written) {
      DiscardTemp(tempPrj_);
      return false;
    }
  }
  written_.Clear();
  shp_.reset(SHPCreateLL(tempShp_.c_str(), type, BufferedShapelibHooks()));
  if (!shp_) {
    RemoveTemporaries();
    return false;
  }
  written_.Watch(shp_->fpSHP);
  written_.Watch(shp_->fpSHX);
  return true;
}

bool MyFileSHP::WritePoints(SHPObject& shape, const PointBlock& block) {
  if (!shp_) return false;
  // The library aborts the program on an entity whose type is not the
  // file's (a damaged or mixed source): such a run fails instead.
  if (shape.nSHPType != shp_->nShapeType && shape.nSHPType != SHPT_NULL) return false;
  const int n = shape.nVertices;
  if (n != block.count || (n > 0 && (!shape.padfX || !shape.padfY))) return false;
  // A shape with a vertex without a position cannot be drawn as it was: it
  // becomes a null shape, so the entities still match the records of the
  // attribute table.
  if (block.AnyFailed()) {
    std::unique_ptr<SHPObject, decltype(&SHPDestroyObject)> empty(
        SHPCreateSimpleObject(SHPT_NULL, 0, nullptr, nullptr, nullptr), &SHPDestroyObject);
    return empty && SHPWriteObject(shp_.get(), -1, empty.get()) >= 0;
  }
  for (int i = 0; i < n; ++i) {
    shape.padfX[i] = block.coords[2 * static_cast<std::size_t>(i)];
    shape.padfY[i] = block.coords[2 * static_cast<std::size_t>(i) + 1];
    if (shape.padfZ) shape.padfZ[i] = block.HasValues() ? block.values[static_cast<std::size_t>(i)] : 0.0;
  }
  if (n > 0) {
    shape.dfXMin = shape.dfXMax = shape.padfX[0];
    shape.dfYMin = shape.dfYMax = shape.padfY[0];
    const double z0 = shape.padfZ ? shape.padfZ[0] : 0.0;
    shape.dfZMin = shape.dfZMax = z0;
    for (int i = 1; i < n; ++i) {
      const double x = shape.padfX[i];
      const double y = shape.padfY[i];
      if (x < shape.dfXMin) shape.dfXMin = x; else if (x > shape.dfXMax) shape.dfXMax = x;
      if (y < shape.dfYMin) shape.dfYMin = y; else if (y > shape.dfYMax) shape.dfYMax = y;
      if (shape.padfZ) {
        const double z = shape.padfZ[i];
        if (z < shape.dfZMin) shape.dfZMin = z; else if (z > shape.dfZMax) shape.dfZMax = z;
      }
    }
  }
  return SHPWriteObject(shp_.get(), -1, &shape) >= 0;
}

bool MyFileSHP::CommitTarget() {
  if (!isTarget_) return true;
  if (!shp_) return committed_;
  shp_.reset();
  const std::string shx = CompanionPath(path_, "shx");
  const std::string prj = CompanionPath(path_, "prj");
  committed_ = !written_.AnyFailed() && CommitReplace(tempShp_, path_) &&
               CommitReplace(tempShx_, shx) && (tempPrj_.empty() || CommitReplace(tempPrj_, prj));
  if (!committed_) {
    RemoveTemporaries();
  } else if (tempPrj_.empty()) {
    // A .prj left from the file replaced would name a system these points are not in.
    std::remove(prj.c_str());
  }
  return committed_;
}

void MyFileSHP::Close(bool keep) {
  shape_.reset();
  readerStarted_ = false;
  if (!isTarget_) {
    shp_.reset();
    return;
  }
  if (shp_) {
    if (keep) {
      CommitTarget();
    } else {
      shp_.reset();
      RemoveTemporaries();
    }
  } else if (!keep && committed_) {
    std::remove(path_.c_str());
    std::remove(CompanionPath(path_, "shx").c_str());
    std::remove(CompanionPath(path_, "dbf").c_str());
    if (!tempPrj_.empty()) std::remove(CompanionPath(path_, "prj").c_str());
    committed_ = false;
  }
}

void MyFileSHP::RemoveTemporaries() {
  if (!tempPrj_.empty()) DiscardTemp(tempPrj_);
  DiscardTemp(tempShx_);
  DiscardTemp(tempShp_);
}

}  // namespace quarn
