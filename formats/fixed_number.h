#pragma once
// Numbers in fixed character ranges of table lines, read and written.
#include <string>
#include <string_view>

namespace quarn {

// Reads one number from the characters first..last (0-based, inclusive) of
// `line`. A zero byte or a line break ('\n' or '\r') ends the line. Before the
// decimal mark digits build the integer part, a '-' anywhere makes the number
// negative and the first decimal mark starts the fraction; in the fraction only
// digits count. Every other character is ignored, so "x=12.5 m" reads 12.5 and
// "12-.5" reads -12.5. Fails when no digit lies in the range, when
// last < first, when the line ends before `first`, and in strict mode when the
// line (line break included) has no character at `last`. The value is the
// decimal number correctly rounded to double; numbers beyond the double range
// fail. `value` is 0 after a failure.
bool ParseFixedNumber(std::string_view line, int first, int last, char decimalMark, double& value,
                      bool lenient);

// The characters that a 1-based Column and a Length select in `line`, cut at
// the line's end (line break excluded); empty when nothing is selected.
std::string_view FieldText(std::string_view line, int column, int length);

// Appends `value` as printf("%*.*f", width, precision, value) would print it.
void AppendFixed(std::string& out, double value, int width, int precision);

}  // namespace quarn
