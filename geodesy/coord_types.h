#pragma once
// The coordinate-type table: codes 0..10, the index the whole system uses for
// a side's coordinate type, with long and short names and parameter names.
#include <string>
#include <string_view>

namespace quarn {

using CoordinateSystemType = int;  // -1 = not chosen

enum CoordType : int {
  kCartesian = 0,
  kGeographic = 1,
  kEOV = 2,
  kKrovak = 3,
  kLAEA = 4,
  kLAEASphere = 5,
  kLCC1SP = 6,
  kLCC2SP = 7,
  kObliqueStereo = 8,
  kSwiss = 9,
  kTransverseMercator = 10,
};

constexpr int kCoordTypeCount = 11;
constexpr int kMaxProjectionParams = 7;

// Long name of a code; "Unknown" outside 0..10.
const char* CoordTypeLongName(int code);
// Short name of a code; "" outside 0..10.
const char* CoordTypeShortName(int code);
// Exact match over the 11 long names; -1 when absent.
int CoordTypeFromLongName(std::string_view longName);
// Short name for a long name; "" when the long name is unknown.
std::string ShortNameFromLongName(std::string_view longName);
// Number of projection parameters of a type (0 for 0, 1, 2 and unknown codes).
int ProjectionParameterCount(int code);
// Name of parameter `index` of a type, "" when out of range.
const char* ProjectionParameterName(int code, int index);
// True for codes 2..10.
inline bool IsProjected(int code) { return code >= kEOV && code <= kTransverseMercator; }

}  // namespace quarn
