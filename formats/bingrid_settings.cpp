#include "formats/bingrid_settings.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "geodesy/angles.h"

namespace quarn {

const char* const kBinGridFilter =
    "GeoTIFF (*.tif)|*.tif|SRTM 3\" DEM (*.hgt)|*.hgt|GTOPO 30\" DEM (*.dem)|*.dem|"
    "EGM96 15' Geoid (WW15MGH.DAC)|WW15MGH.DAC";

namespace {

std::string Printf(const char* pattern, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, pattern, v);
  return buf;
}

std::string IntText(long v) { return std::to_string(v); }

std::string FileName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// `n` decimal digits at name[pos]; false when they are not all digits.
bool Digits(const std::string& name, std::size_t pos, std::size_t n, int& value) {
  if (name.size() < pos + n) return false;
  value = 0;
  for (std::size_t k = pos; k < pos + n; ++k) {
    if (!std::isdigit(static_cast<unsigned char>(name[k]))) return false;
    value = value * 10 + (name[k] - '0');
  }
  return true;
}

// +1 or -1 for a hemisphere letter of the given axis; 0 for any other letter.
int Hemisphere(char c, bool latitude) {
  const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (latitude) return u == 'N' ? 1 : u == 'S' ? -1 : 0;
  return u == 'E' ? 1 : u == 'W' ? -1 : 0;
}

bool ReadNumber(const std::string& text, bool dms, double& v) {
  if (text.empty()) return false;
  if (dms) return ParseDMSStrict(text, v);
  char* end = nullptr;
  errno = 0;
  v = std::strtod(text.c_str(), &end);
  while (*end == ' ') ++end;
  return end != text.c_str() && *end == '\0' && errno != ERANGE && std::isfinite(v);
}

bool ReadWhole(const std::string& text, long lo, long hi, long& v) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  v = std::strtol(text.c_str(), &end, 10);
  while (*end == ' ') ++end;
  return end != text.c_str() && *end == '\0' && errno != ERANGE && v >= lo && v <= hi;
}

// Channel and accuracy fields of the colour evaluations: 0 to 255.
bool ReadChannel(const std::string& text, int& v) {
  long l = 0;
  if (!ReadWhole(text, 0, 255, l)) return false;
  v = static_cast<int>(l);
  return true;
}

void LockLayout(BinGridForm& f, int position, bool inside, bool bigEndian) {
  f.layoutEditable = false;
  f.position = position;
  f.inside = inside;
  f.bigEndian = bigEndian;
  for (int k = 0; k < 4; ++k) f.positionEnabled[k] = k == position;
  f.insideEnabled = inside;
  f.cornerEnabled = !inside;
  f.bigEndianEnabled = bigEndian;
  f.littleEndianEnabled = !bigEndian;
}

void SetDmsLayout(BinGridForm& f, double lon, double lat, double cellDeg, int rows, int columns,
                  int value, double left, double bottom, double right, double top) {
  f.unit = kGridUnitDms;
  f.insertX = GridDmsText(lon);
  f.insertY = GridDmsText(lat);
  f.cellX = f.cellY = GridDmsText(cellDeg);
  f.rows = IntText(rows);
  f.columns = IntText(columns);
  f.value = IntText(value);
  f.bits = "16";
  f.clipLeft = GridDmsText(left);
  f.clipBottom = GridDmsText(bottom);
  f.clipRight = GridDmsText(right);
  f.clipTop = GridDmsText(top);
}

}  // namespace

double GridRight(const BinGridSettings& s) { return s.originX + (s.columns - 1) * s.cellX; }
double GridBottom(const BinGridSettings& s) { return s.originY - (s.rows - 1) * s.cellY; }

int ClippedCellCount(const BinGridSettings& s) {
  const double left = std::fmax(s.clipLeft, s.originX);
  const double right = std::fmin(s.clipRight, GridRight(s));
  const double bottom = std::fmax(s.clipBottom, GridBottom(s));
  const double top = std::fmin(s.clipTop, s.originY);
  if (!(right >= left && top >= bottom && s.cellX > 0 && s.cellY > 0)) return 0;
  // A hair of slack so limits on a cell position count that cell.
  const double nx = std::trunc((right - left) / s.cellX + 1.0 + 1e-9);
  const double ny = std::trunc((top - bottom) / s.cellY + 1.0 + 1e-9);
  const double n = std::fmin(nx, s.columns) * std::fmin(ny, s.rows);
  return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

bool SrtmTileCorner(const std::string& path, int& lonDeg, int& latDeg) {
  const std::string name = FileName(path);
  int lat = 0, lon = 0;
  if (name.size() < 7) return false;
  const int ns = Hemisphere(name[0], true);
  const int ew = Hemisphere(name[3], false);
  if (ns == 0 || ew == 0 || !Digits(name, 1, 2, lat) || !Digits(name, 4, 3, lon)) return false;
  if (lat > 90 || lon > 180) return false;
  latDeg = ns * lat;
  lonDeg = ew * lon;
  return true;
}

bool Gtopo30TileCorner(const std::string& path, int& lonDeg, int& latDeg) {
  const std::string name = FileName(path);
  int lat = 0, lon = 0;
  if (name.size() < 7) return false;
  const int ew = Hemisphere(name[0], false);
  const int ns = Hemisphere(name[4], true);
  if (ns == 0 || ew == 0 || !Digits(name, 1, 3, lon) || !Digits(name, 5, 2, lat)) return false;
  if (lat > 90 || lon > 180) return false;
  latDeg = ns * lat;
  lonDeg = ew * lon;
  return true;
}

std::string GridDmsText(double deg) {
  if (!std::isfinite(deg)) return std::string();
  const double mag = std::fabs(deg);
  double whole = std::trunc(mag);
  double minutes = std::trunc((mag - whole) * 60.0);
  double seconds = (mag - whole - minutes / 60.0) * 3600.0;
  // Carry what would print as 60.0 seconds or 60 minutes.
  if (seconds >= 59.95) {
    seconds = 0.0;
    minutes += 1.0;
  }
  if (seconds < 0.0) seconds = 0.0;
  if (minutes >= 60.0) {
    minutes = 0.0;
    whole += 1.0;
  }
  const bool negative = deg < 0.0 && (whole > 0.0 || minutes > 0.0 || seconds >= 0.05);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s%.0f\xB0%2.0f'%4.1f\"", negative ? "-" : "", whole, minutes,
                seconds);
  return buf;
}

const char* BinGridTitle(int preset) {
  switch (preset) {
    case kGridGeoTiff:
      return "GeoTIFF";
    case kGridSrtm:
      return "SRTM 3\" DEM (Shuttle Radar Topography Mission by NGA/NASA)";
    case kGridGtopo30:
      return "GTOPO 30\" DEM (Global Digital Elevation Model by EROS/NASA)";
    case kGridEgm96:
      return "EGM96 15' Geoid (Earth Gravitation Model by NGA/NASA)";
    default:
      return "User defined binary grid";
  }
}

BinGridForm MakeBinGridForm(int preset, const std::string& path, const GeoTiffScan* scan) {
  BinGridForm f;
  f.preset = (preset >= kGridGeoTiff && preset <= kGridEgm96) ? preset : kGridUser;
  f.title = BinGridTitle(f.preset);
  f.valueAccuracy = "0";
  f.channelR = f.channelG = f.channelB = "0";
  f.accuracyR = f.accuracyG = f.accuracyB = "0";
  const double arcSec = 1.0 / 3600.0;
  switch (f.preset) {
    case kGridEgm96:
      LockLayout(f, kGridUpperLeft, false, true);
      SetDmsLayout(f, -180.0, 90.0, 0.25, 721, 1440, -9999, -180.0, -90.0, 179.75, 90.0);
      break;
    case kGridSrtm: {
      LockLayout(f, kGridLowerLeft, false, true);
      int lon = 0, lat = 0;
      if (SrtmTileCorner(path, lon, lat)) {
        SetDmsLayout(f, lon, lat, 3 * arcSec, 1201, 1201, -32768, lon, lat, lon + 1, lat + 1);
      } else {
        f.unit = kGridUnitDms;
        f.cellX = f.cellY = GridDmsText(3 * arcSec);
        f.rows = f.columns = "1201";
        f.value = "-32768";
        f.bits = "16";
      }
      break;
    }
    case kGridGtopo30: {
      LockLayout(f, kGridUpperLeft, true, true);
      int lon = 0, lat = 0;
      if (Gtopo30TileCorner(path, lon, lat)) {
        const bool antarctic = lat == -60;
        SetDmsLayout(f, lon, lat, 30 * arcSec, antarctic ? 3600 : 6000, antarctic ? 7200 : 4800,
                     -9999, lon, antarctic ? lat - 30 : lat - 50, antarctic ? lon + 60 : lon + 40,
                     lat);
      } else {
        f.unit = kGridUnitDms;
        f.cellX = f.cellY = GridDmsText(30 * arcSec);
        f.value = "-9999";
        f.bits = "16";
      }
      break;
    }
    case kGridGeoTiff: {
      GeoTiffScan none;
      const GeoTiffScan& s = scan ? *scan : none;
      LockLayout(f, kGridUpperLeft, true, s.bigEndian);
      f.notGeoTiff = !s.isGeoTiff;
      f.insertX = Printf("%lf", s.left);
      f.insertY = Printf("%lf", s.top);
      f.clipLeft = Printf("%lf", s.left);
      f.clipBottom = Printf("%lf", s.bottom);
      f.clipRight = Printf("%lf", s.right);
      f.clipTop = Printf("%lf", s.top);
      if (s.width > 0 && s.height > 0) {
        f.cellX = Printf("%lf", (s.right - s.left) / s.width);
        f.cellY = Printf("%lf", (s.top - s.bottom) / s.height);
      }
      f.rows = IntText(s.height);
      f.columns = IntText(s.width);
      const double nd = s.hasNoData && std::isfinite(s.noData) ? std::trunc(s.noData) : 0.0;
      f.value = IntText(static_cast<long>(std::fmax(-2147483648.0, std::fmin(2147483647.0, nd))));
      f.bits = IntText(s.depth);
      break;
    }
    default:
      // User defined: everything open, upper left / inside / big-endian preset.
      break;
  }
  return f;
}

bool AcceptBinGridForm(const BinGridForm& f, BinGridSettings& out) {
  const bool raw = f.preset != kGridGeoTiff;
  const bool dms = f.unit == kGridUnitDms;
  double x = 0, y = 0, cx = 0, cy = 0;
  long rows = 0, columns = 0, bits = 0, value = 0;
  if (!ReadNumber(f.insertX, dms, x) || !ReadNumber(f.insertY, dms, y) ||
      !ReadNumber(f.cellX, dms, cx) || !ReadNumber(f.cellY, dms, cy) ||
      !ReadWhole(f.rows, 1, INT_MAX, rows) || !ReadWhole(f.columns, 1, INT_MAX, columns) ||
      !ReadWhole(f.bits, 1, 64, bits) || !ReadWhole(f.value, INT_MIN, INT_MAX, value)) {
    return false;
  }
  // A run counts its steps in an int; a raw sample is read in whole bytes.
  if (static_cast<double>(rows) * static_cast<double>(columns) > INT_MAX) return false;
  if (!(cx > 0.0 && cy > 0.0)) return false;
  if (raw && bits % 8 != 0) return false;
  // The colour evaluations need colour channels, which raw samples lack.
  if (raw && (f.evaluation == kGridEvalFilter || f.evaluation == kGridEvalIgnore)) return false;
  if (f.evaluation < kGridEvalNoData || f.evaluation > kGridEvalThisValue) return false;
  BinGridSettings s;
  if (f.clip) {
    if (!ReadNumber(f.clipLeft, dms, s.clipLeft) || !ReadNumber(f.clipBottom, dms, s.clipBottom) ||
        !ReadNumber(f.clipRight, dms, s.clipRight) || !ReadNumber(f.clipTop, dms, s.clipTop)) {
      return false;
    }
  }
  int channels[6] = {0, 0, 0, 0, 0, 0};
  if (f.evaluation == kGridEvalFilter || f.evaluation == kGridEvalIgnore) {
    const std::string* texts[6] = {&f.channelR,  &f.channelG,  &f.channelB,
                                   &f.accuracyR, &f.accuracyG, &f.accuracyB};
    for (int k = 0; k < 6; ++k) {
      if (!ReadChannel(*texts[k], channels[k])) return false;
    }
  }

  s.clip = f.clip;
  s.cellX = cx;
  s.cellY = cy;
  s.rows = static_cast<int>(rows);
  s.columns = static_cast<int>(columns);
  // The insertion point marks one corner; the origin is the first sample
  // (top row, left column). With "Inside" the point is the grid's outer
  // corner and samples are cell centres.
  const bool right = f.position == kGridUpperRight || f.position == kGridLowerRight;
  const bool lower = f.position == kGridLowerLeft || f.position == kGridLowerRight;
  if (f.inside) {
    s.originX = (right ? x - s.columns * cx : x) + cx / 2.0;
    s.originY = (lower ? y + s.rows * cy : y) - cy / 2.0;
  } else {
    s.originX = right ? x - (s.columns - 1) * cx : x;
    s.originY = lower ? y + (s.rows - 1) * cy : y;
  }
  if (!std::isfinite(s.originX) || !std::isfinite(s.originY)) return false;
  s.evaluation = f.evaluation;
  if (f.evaluation == kGridEvalNoData || f.evaluation == kGridEvalThisValue) {
    s.value = static_cast<int>(value);
  } else {
    s.channelR = channels[0];
    s.channelG = channels[1];
    s.channelB = channels[2];
    s.accuracyR = channels[3];
    s.accuracyG = channels[4];
    s.accuracyB = channels[5];
  }
  s.sampleBytes = static_cast<int>(bits / 8);
  s.swapBytes = f.bigEndian;
  s.unit = f.unit;
  s.preset = f.preset;
  out = s;
  return true;
}

int RawSampleValue(const unsigned char* sample, int bytes, bool bigEndian) {
  if (bytes <= 0) return 0;
  if (bytes == 1) return sample[0];
  // The two least significant bytes.
  const unsigned lo = bigEndian ? sample[bytes - 1] : sample[0];
  const unsigned hi = bigEndian ? sample[bytes - 2] : sample[1];
  return static_cast<std::int16_t>(static_cast<std::uint16_t>((hi << 8) | lo));
}

}  // namespace quarn
