#include "formats/arcgrid_settings.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "common/blank.h"
#include "formats/text_stream.h"

namespace quarn {

namespace {

// Splits "keyword number ..." into its first two words.
bool TwoWords(std::string_view line, std::string& first, std::string& second) {
  std::size_t i = 0;
  auto word = [&](std::string& out) {
    while (i < line.size() && IsWhiteSpace(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !IsWhiteSpace(line[i]) && line[i] != '\0') ++i;
    out.assign(line.substr(start, i - start));
    return !out.empty();
  };
  return word(first) && word(second);
}

bool WholeDouble(const std::string& text, double& value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && errno != ERANGE && std::isfinite(value);
}

bool WholeLong(const std::string& text, long& value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return end == text.c_str() + text.size() && errno != ERANGE;
}

std::string Printf(const char* format, double value) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

}  // namespace

bool ReadArcGridHeader(const std::string& path, ArcGridSettings& out) {
  LineReader reader;
  if (!reader.Open(path)) return false;
  std::string key;
  std::string number;
  long counts[2] = {};
  double values[4] = {};
  int headerLines = 6;
  for (int i = 0; i < 6; ++i) {
    std::string_view line;
    if (!reader.Next(line) || !TwoWords(line, key, number)) return false;
    if (i < 2) {
      if (!WholeLong(number, counts[i])) return false;
      continue;
    }
    double keyValue = 0.0;
    if (i == 5 && WholeDouble(key, keyValue)) {
      // No no-data line: this is already a row of cells.
      values[3] = std::numeric_limits<double>::quiet_NaN();
      headerLines = 5;
      break;
    }
    if (!WholeDouble(number, values[i - 2])) return false;
  }
  const long columns = counts[0];
  const long rows = counts[1];
  const double cellSize = values[2];
  if (columns < 1 || rows < 1 || columns > INT_MAX / rows || !(cellSize > 0.0)) return false;
  ArcGridSettings s = out;
  s.columns = static_cast<int>(columns);
  s.rows = static_cast<int>(rows);
  s.originX = values[0];
  s.originY = values[1];
  s.cellSize = cellSize;
  s.noData = values[3];
  s.headerLines = headerLines;
  s.clipLeft = s.originX;
  s.clipBottom = s.originY;
  s.clipRight = s.FullRight();
  s.clipTop = s.FullTop();
  out = s;
  return true;
}

int ClippedCellCount(const ArcGridSettings& s) {
  if (!(s.cellSize > 0.0)) return 0;
  const double left = std::fmax(s.clipLeft, s.originX);
  const double right = std::fmin(s.clipRight, s.FullRight());
  const double bottom = std::fmax(s.clipBottom, s.originY);
  const double top = std::fmin(s.clipTop, s.FullTop());
  if (!(right >= left && top >= bottom)) return 0;
  // A hair of slack so that limits lying on cell positions count those
  // cells: (2 x 0.000833...) / 0.000833... is 1.9999999999999998.
  const double across = std::fmin(std::trunc((right - left) / s.cellSize + 1.0 + 1e-9), s.columns);
  const double down = std::fmin(std::trunc((top - bottom) / s.cellSize + 1.0 + 1e-9), s.rows);
  const double cells = across * down;
  return cells > INT_MAX ? INT_MAX : static_cast<int>(cells);
}

std::string CellSizeText(const ArcGridSettings& s) { return Printf("%lf", s.cellSize); }

std::string CountText(int count) { return std::to_string(count); }

std::string NoDataText(const ArcGridSettings& s) {
  if (std::isnan(s.noData)) return std::string();
  if (s.noData == std::trunc(s.noData) && std::fabs(s.noData) < 9.2e18) {
    return std::to_string(static_cast<long long>(s.noData));
  }
  return Printf("%lf", s.noData);
}

std::string LimitText(double value) {
  // Six decimals would round a degree grid's edge inwards, and a clip with
  // the shown full extent would then drop whole rows and columns: add digits
  // until the text reads back as the value itself.
  std::string text = Printf("%lf", value);
  char buffer[512];
  for (int decimals = 7; decimals <= 17 && std::strtod(text.c_str(), nullptr) != value; ++decimals) {
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    text = buffer;
  }
  if (std::strtod(text.c_str(), nullptr) != value) text = Printf("%.17g", value);
  return text;
}

bool AcceptArcGridLimits(bool clip, const std::string& left, const std::string& bottom,
                         const std::string& right, const std::string& top, ArcGridSettings& s) {
  if (!clip) {
    s.clip = false;
    return true;
  }
  auto trimmed = [](const std::string& t) {
    const auto b = t.find_first_not_of(" \t");
    const auto e = t.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : t.substr(b, e - b + 1);
  };
  double l = 0, b = 0, r = 0, t = 0;
  if (!WholeDouble(trimmed(left), l) || !WholeDouble(trimmed(bottom), b) ||
      !WholeDouble(trimmed(right), r) || !WholeDouble(trimmed(top), t)) {
    return false;
  }
  s.clip = true;
  s.clipLeft = l;
  s.clipBottom = b;
  s.clipRight = r;
  s.clipTop = t;
  return true;
}

}  // namespace quarn
