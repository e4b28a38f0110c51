#pragma once
// NTv2 grid shift files: the binary (.gsb) and text (.gsa) forms read whole
// into memory, bilinear lookup, the iterative reverse lookup, and the
// per-point application a transformation run uses.
//
// Longitudes inside a grid are positive WEST, in the file's unit (arc-seconds
// for every grid in use); everything outside this file speaks decimal
// degrees, east positive.
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace quarn {

class QUARN_NTV2_FILE;

// One sub-grid. Nodes run row by row from south to north, each row from east
// to west: index = row·Columns() + column.
class QUARN_NTV2_SUBGRID {
 public:
  // 8-character texts, trailing blanks kept, always NUL-terminated.
  const char* SUB_NAME() const { return subName_; }
  const char* PARENT() const { return parent_; }
  const char* CREATED() const { return created_; }
  const char* UPDATED() const { return updated_; }
  // Limits and spacing in the file's unit; longitudes positive west.
  double S_LAT() const { return sLat_; }
  double N_LAT() const { return nLat_; }
  double E_LONG() const { return eLong_; }
  double W_LONG() const { return wLong_; }
  double LAT_INC() const { return latInc_; }
  double LONG_INC() const { return longInc_; }
  int GS_COUNT() const { return gsCount_; }
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }

  // Shift values of node k (0 <= k < GS_COUNT), file unit, longitude positive west.
  float LatShift(int k) const { return shifts_[2 * static_cast<std::size_t>(k)]; }
  float LonShift(int k) const { return shifts_[2 * static_cast<std::size_t>(k) + 1]; }
  bool HasAccuracies() const { return !accuracies_.empty(); }
  // Only when HasAccuracies().
  float LatAccuracy(int k) const { return accuracies_[2 * static_cast<std::size_t>(k)]; }
  float LonAccuracy(int k) const { return accuracies_[2 * static_cast<std::size_t>(k) + 1]; }

  const QUARN_NTV2_FILE* Owner() const { return owner_; }

  // Limits inclusive; NaN is never inside.
  bool Contains(double lonWest, double lat) const {
    return lonWest >= eLong_ && lonWest <= wLong_ && lat >= sLat_ && lat <= nLat_;
  }
  // Bilinear shifts at a point inside the limits (caller checks Contains).
  void Interpolate(double lonWest, double lat, double& lonShift, double& latShift) const;

 private:
  friend class QUARN_NTV2_FILE;
  friend class Ntv2Reader;

  char subName_[9] = {}, parent_[9] = {}, created_[9] = {}, updated_[9] = {};
  double sLat_ = 0, nLat_ = 0, eLong_ = 0, wLong_ = 0, latInc_ = 0, longInc_ = 0;
  int gsCount_ = 0;
  int columns_ = 0, rows_ = 0;
  std::vector<float> shifts_;      // lat, lon per node
  std::vector<float> accuracies_;  // lat, lon per node, or empty
  const QUARN_NTV2_FILE* owner_ = nullptr;
  std::vector<int> children_;  // sub-grids naming this one as PARENT, file order
};

class QUARN_NTV2_FILE {
 public:
  // `file` is opened (and later closed) by the caller; Load reads it from its
  // current position to the end. `binary`: .gsb form, otherwise .gsa text.
  QUARN_NTV2_FILE(std::FILE* file, bool binary) : file_(file), binary_(binary) {}
  QUARN_NTV2_FILE(const QUARN_NTV2_FILE&) = delete;
  QUARN_NTV2_FILE& operator=(const QUARN_NTV2_FILE&) = delete;

  // Reads the header and every sub-grid into memory. Every count is checked
  // against the data before anything is allocated; a file that does not fit
  // leaves the object unloaded and returns false. Accuracies are kept unless
  // skipAccuracies.
  bool Load(bool skipAccuracies);
  // The same on bytes already in memory (the file handle is not used).
  bool LoadFromMemory(const char* data, std::size_t size, bool skipAccuracies);

  // Shifts at a point (lonWest positive west, lat; file unit): the first
  // top-level sub-grid in file order that holds the point, refined to its most
  // detailed descendant that holds it. Outputs are set only on success; false
  // when not loaded or no sub-grid holds the point.
  bool ShiftForward(double lonWest, double lat, double& lonShift, double& latShift) const;
  // Reverse lookup: for each top-level sub-grid in file order, four fixed
  // steps estimate = point - shifts(estimate), each step using the most
  // detailed descendant holding the estimate; the sub-grid is given up when an
  // estimate leaves it. Returns estimate - point (to be added to the point).
  bool ShiftInverse(double lonWest, double lat, double& lonShift, double& latShift) const;

  bool IsBinary() const { return binary_; }
  bool IsLoaded() const { return loaded_; }
  bool IsBigEndian() const { return bigEndian_; }
  int NUM_OREC() const { return numORec_; }
  int NUM_SREC() const { return numSRec_; }
  int NUM_FILE() const { return numFile_; }
  // 8-character texts, trailing blanks kept, always NUL-terminated.
  const char* GS_TYPE() const { return gsType_; }
  const char* VERSION() const { return version_; }
  const char* SYSTEM_F() const { return systemF_; }
  const char* SYSTEM_T() const { return systemT_; }
  double MAJOR_F() const { return majorF_; }
  double MINOR_F() const { return minorF_; }
  double MAJOR_T() const { return majorT_; }
  double MINOR_T() const { return minorT_; }
  // 0 <= i < NUM_FILE(), file order.
  const QUARN_NTV2_SUBGRID& SubGrid(int i) const { return subGrids_[static_cast<std::size_t>(i)]; }

 private:
  friend class Ntv2Reader;

  void Reset();
  bool LinkParents();
  // Most detailed descendant of top-level sub-grid `root` holding the point,
  // or null when the root itself does not hold it.
  const QUARN_NTV2_SUBGRID* Select(int root, double lonWest, double lat) const;

  std::FILE* file_ = nullptr;
  bool binary_ = true;
  bool loaded_ = false;
  bool bigEndian_ = false;
  int numORec_ = 0, numSRec_ = 0, numFile_ = 0;
  char gsType_[9] = {}, version_[9] = {}, systemF_[9] = {}, systemT_[9] = {};
  double majorF_ = 0, minorF_ = 0, majorT_ = 0, minorT_ = 0;
  std::vector<QUARN_NTV2_SUBGRID> subGrids_;
  std::vector<int> roots_;  // top-level sub-grids, file order
};

// ---- For the transformation run ----

enum class Ntv2OpenResult { kLoaded, kCannotOpen, kInvalid };

// Opens `path` ("rb" when binary, else "r"), loads it keeping accuracies
// unless skipAccuracies, and closes it again. On kLoaded `grid` holds the
// loaded file; otherwise it is reset. The run shows "Unable to open NTV grid
// file!" for kCannotOpen and "Invalid NTV grid file!" for kInvalid.
Ntv2OpenResult OpenNtv2Grid(const std::string& path, bool binary, bool skipAccuracies,
                            std::unique_ptr<QUARN_NTV2_FILE>& grid);

// True when the grid must be applied in the inverse direction: its SYSTEM_F
// (at most 8 characters, trailing blanks included) differs from the whole
// `sourceDatum` text.
bool Ntv2IsInverse(const QUARN_NTV2_FILE& grid, const std::string& sourceDatum);

// Applies the grid to one point in place, once per point of a run.
// latDeg, lonDeg: decimal degrees, longitude east positive. unitsPerDegree:
// the datum entry's sx (3600 for arc-second grids). inverse: from
// Ntv2IsInverse. Returns true when a sub-grid held the point and it was
// shifted; false leaves both values exactly as they were (a point outside
// every sub-grid passes unchanged, without a message).
bool ApplyNtv2Shift(const QUARN_NTV2_FILE& grid, double unitsPerDegree, bool inverse,
                    double& latDeg, double& lonDeg);

}  // namespace quarn
