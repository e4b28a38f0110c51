#pragma once
// The layout of a binary grid (raw samples or a GeoTIFF), its clip limits and
// value evaluation, and the rules of the grid dialog: presets, field texts,
// enabled states and OK. No wx here; the dialog only shows a BinGridForm.
#include <cstdint>
#include <string>

#include "formats/raster_sample.h"

namespace quarn {

// The index of the filter picked in the open dialog.
enum GridPreset : int {
  kGridGeoTiff = 0,
  kGridSrtm = 1,
  kGridGtopo30 = 2,
  kGridEgm96 = 3,
  kGridUser = 4,  // any other value
};

// The open dialog's filters, in preset order.
inline constexpr const char* kBinGridFilter =
    "GeoTIFF (*.tif)|*.tif|SRTM 3\" DEM (*.hgt)|*.hgt|GTOPO 30\" DEM (*.dem)|*.dem|"
    "EGM96 15' Geoid (WW15MGH.DAC)|WW15MGH.DAC";

enum GridUnit : int {
  kGridUnitNone = -1,
  kGridUnitMeterOrDegree = 0,  // "Meter [m]/Degree [d.dd°]"
  kGridUnitDms = 1,            // "Degree [D°M'S.S\"]"
  kGridUnitDegree = 2,         // "Degree [d.dd°]"
};

enum GridEvaluation : int {
  kGridEvalNoData = 0,     // drop samples equal to the value
  kGridEvalFilter = 1,     // keep pixels whose colour lies in the channel ranges
  kGridEvalIgnore = 2,     // drop pixels whose colour lies in the channel ranges
  kGridEvalThisValue = 3,  // keep only samples equal to the value
};

// The corner of the grid that the insertion point marks.
enum GridPosition : int {
  kGridUpperLeft = 0,
  kGridLowerLeft = 1,
  kGridUpperRight = 2,
  kGridLowerRight = 3,
};

struct BinGridSettings {
  bool clip = false;
  double clipLeft = 0.0;
  double clipBottom = 0.0;
  double clipRight = 0.0;
  double clipTop = 0.0;
  int clippedCount = 0;  // cells inside the limits (GetPointCount fills it)
  int columns = 0;
  int rows = 0;
  double originX = 0.0;  // position of the first sample (row 0, column 0)
  double originY = 0.0;
  bool swapBytes = true;  // samples are big-endian
  int unit = kGridUnitNone;
  int channelR = 0, channelG = 0, channelB = 0;
  int accuracyR = 0, accuracyG = 0, accuracyB = 0;
  int evaluation = kGridEvalNoData;
  // The no-data value or the one value kept; a double so that floating-point
  // and 32-bit samples compare with it exactly.
  double value = 0.0;
  double cellX = 0.0;
  double cellY = 0.0;  // positive; rows run toward smaller values
  int sampleBytes = 2;
  int sampleFormat = kSampleSigned;
  int preset = kGridUser;

  bool IsRaw() const { return preset != kGridGeoTiff; }
  bool IsDegreeUnit() const { return unit == kGridUnitDms || unit == kGridUnitDegree; }
};

// Full extent of the sample positions.
double GridRight(const BinGridSettings& s);   // originX + (columns - 1) cellX
double GridBottom(const BinGridSettings& s);  // originY - (rows - 1) cellY

// Cells inside the intersection of the grid extent and the clip limits: per
// axis trunc(extent / cell + 1), 0 when they do not meet.
int ClippedCellCount(const BinGridSettings& s);

// The samples per row and column of an SRTM tile of `fileBytes` bytes, told
// apart by size as GDAL does: 1201 for a 3" tile, 3601 for a 1" tile, 0 for
// any other size.
int SrtmTileSamples(std::uintmax_t fileBytes);

// Whole-degree corner of an SRTM tile from its file name ("N47E011.hgt" ->
// lon 11, lat 47; 'S' and 'W' negate). The name is the part after the last
// '/' or '\'.
bool SrtmTileCorner(const std::string& path, int& lonDeg, int& latDeg);
// Upper-left corner of a GTOPO30 tile ("W020N40.DEM" -> lon -20, lat 40).
bool Gtopo30TileCorner(const std::string& path, int& lonDeg, int& latDeg);

// An angle as the grid dialog shows it: whole degrees, the degree sign, two
// minute digits (or a blank and one), an apostrophe, seconds with one decimal
// and a double quote: -180° 0' 0.0". Single-byte text.
std::string GridDmsText(double deg);

// What a GeoTIFF scan found (filled by the image handler).
struct GeoTiffScan {
  bool loaded = false;     // the image could be read
  bool isGeoTiff = false;  // it carried the GeoTIFF tags
  int width = 0;
  int height = 0;
  int depth = 0;
  int sampleFormat = kSampleUnsigned;  // TIFF samples carry no sign unless tagged
  double left = 0.0, right = 0.0, top = 0.0, bottom = 0.0;
  bool hasNoData = false;
  double noData = 0.0;
  bool bigEndian = false;  // the file starts with "MM"
};

// The dialog's fields and states.
struct BinGridForm {
  int preset = kGridUser;
  std::string title;
  // Insertion point, cells, format and value, as typed.
  std::string insertX, insertY, cellX, cellY, rows, columns, bits, value, valueAccuracy;
  int sampleFormat = kSampleSigned;
  std::string clipLeft, clipBottom, clipRight, clipTop;
  std::string channelR, channelG, channelB, accuracyR, accuracyG, accuracyB;
  bool clip = false;
  int position = kGridUpperLeft;
  bool inside = true;  // "Inside": samples are cell centres
  bool bigEndian = true;
  int unit = kGridUnitNone;
  int evaluation = kGridEvalNoData;
  // Enabled states. The layout fields (insertion, cells, rows, columns, bits)
  // are editable only for user-defined grids.
  bool layoutEditable = true;
  bool positionEnabled[4] = {true, true, true, true};
  bool insideEnabled = true, cornerEnabled = true;
  bool bigEndianEnabled = true, littleEndianEnabled = true;
  // The GeoTIFF preset was opened on a file without GeoTIFF tags.
  bool notGeoTiff = false;
  // Why the file cannot be read with this preset ("Error: ..."); OK refuses
  // while it is set.
  std::string refusal;

  bool LimitsEnabled() const { return clip; }
  bool ValueFieldsEnabled() const {
    return evaluation == kGridEvalNoData || evaluation == kGridEvalThisValue;
  }
  bool ChannelFieldsEnabled() const { return !ValueFieldsEnabled(); }
  // Only the degree-minute-second unit hides "Easting/X" and "Northing/Y".
  bool ShowsProjectedLabels() const { return unit != kGridUnitDms; }
};

constexpr const char* kNotGeoTiffWarning =
    "This is not a GeoTIFF!\nContinuing with invalid parameters may crash the application!";

// The dialog title of a preset.
const char* BinGridTitle(int preset);

// The fields of a preset. `path` names the file (SRTM and GTOPO30 take their
// position from it); `scan` is the GeoTIFF scan for the GeoTIFF preset.
BinGridForm MakeBinGridForm(int preset, const std::string& path, const GeoTiffScan* scan);

// OK. False (the dialog stays open) when a field is empty or does not read,
// rows, columns or bits are not positive whole numbers, the value is not a
// number (a whole one for integer samples), the cell count overflows a run,
// a cell size is not positive, or a raw grid asks for the colour evaluations.
// A grid whose sample type cannot be read (a GeoTIFF: when its values are
// evaluated) and a form with a refusal are refused with the reason in
// `why`. On success `out` holds the layout with the origin at the first
// sample.
bool AcceptBinGridForm(const BinGridForm& form, BinGridSettings& out, std::string* why = nullptr);

}  // namespace quarn
