#pragma once
// The samples of a grid of values (a raw binary grid or a GeoTIFF): integers
// with or without sign, or floating point, in whole bytes. Read as doubles,
// which hold every 8, 16 and 32-bit integer and both float sizes exactly.
#include <string>

namespace quarn {

// Codes in the order of the grid dialog's "Sample type" choice.
enum SampleFormat : int {
  kSampleSigned = 0,    // two's complement integer
  kSampleUnsigned = 1,  // integer without sign
  kSampleFloat = 2,     // IEEE 754
};

// "signed integer", "unsigned integer", "floating point".
const char* SampleFormatName(int format);

// 8, 16 and 32-bit integers and 32 and 64-bit floats can be read.
bool SampleTypeReadable(int format, int bits);
// Why another one cannot, as a log line ("Error: ...").
std::string UnreadableSampleText(int format, int bits);

// The value of one sample of `bytes` bytes (a readable type), in file order:
// most significant byte first when `bigEndian`.
double SampleValue(const unsigned char* sample, int bytes, int format, bool bigEndian);

// A no-data value as a sample of this type holds it: a 32-bit float sample
// can only equal the value rounded to float, so compare with that.
double NoDataAsSample(double value, int format, int bytes);

// The value text of the grid dialog: a whole number as an integer, else the
// shortest decimal text that reads back as the same double.
std::string SampleValueText(double value);

}  // namespace quarn
