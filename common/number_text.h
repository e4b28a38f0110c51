#pragma once
// Printed numbers as the user sees them.
#include <string>

namespace quarn {

// A printed value that rounds to zero shows no sign: "-0.000000" (a negated
// zero, or -1e-9 at six decimals) becomes "0.000000". A padded text keeps its
// width (the sign becomes a blank). Any other text is returned unchanged.
std::string WithoutNegativeZero(std::string text);

// printf of one double (a pattern such as "%lf" or "%20.10lf"), without a
// negative zero.
std::string FormatDouble(const char* pattern, double value);

}  // namespace quarn
