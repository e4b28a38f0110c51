#pragma once
// Angle texts: degrees, minutes and seconds in the system's single-byte code
// page (the degree sign is the byte 0xB0, written kDegreeSign here).
#include <string>
#include <string_view>

namespace quarn {

constexpr char kDegreeSign = '\xB0';

// Decimal degrees -> "D°M'S.SSSSSS\"" (six decimals). Seconds that would print
// as 60 carry into the minutes, which may then read 60 ("10°60'0.000000\"");
// no carry into the degrees. Angles between -1 and 0 get a leading minus
// before the zero degrees ("-0°30'0.000000\"").
std::string FormatDMS(double deg);

// The lenient reader, for database fields and dialog entries: an integer,
// any one character, an integer, any one character, a number ("52 30 0",
// "52°30'0\""). Returns decimal degrees; 0 when the text does not read
// (missing items, or a value that is not finite). A minus sign on the degrees,
// also on "-0", makes the whole angle negative.
double ParseDMS(std::string_view text);

// The strict reader, for the settings file and the binary-grid dialog: the
// separators must be exactly the degree sign, an apostrophe and a double
// quote ("52°30'0.0\""). On success stores decimal degrees in `deg` and
// returns true; otherwise stores 0 and returns false.
bool ParseDMSStrict(std::string_view text, double& deg);

// An angle typed into a dialog field: decimal degrees ("9.5", "-0.25", "5")
// or degrees, minutes and seconds as the lenient reader takes them
// ("9 30 0", "9°30'0\""). On success stores decimal degrees in `deg`; false
// when the text reads as neither or is not finite.
bool ReadAngleField(std::string_view text, double& deg);

// Decimal-comma rule of the single-point and grid-dialog fields: replaces the
// first comma by a point ("3,5,1" -> "3.5,1") and returns true when it did.
// The field then takes the new text without raising another change event
// (wxTextCtrl::ChangeValue) and moves its cursor to the end; otherwise each
// put-back would eat one more comma.
bool ReplaceFirstComma(std::string& text);

}  // namespace quarn
