#pragma once
// The shipped parameter tables are kept as UTF-8 CSV files (readable, diffable)
// and turned into single-byte dBase files at build time. This is the checked
// path between the two: every cell is validated against its field before a
// byte is written, so a typo fails the build instead of shipping a wrong figure.
//
// CSV layout: the first record names the fields as NAME:KIND:WIDTH[.DECIMALS]
//   C  text                         e.g. NAME:C:64
//   N  number, fixed decimals       e.g. A_M:N:16.4   ID:N:10 (integer)
//   A  angle text D°M'S.S"          e.g. LAT0:A:20    (stored as text)
//   F  flag text TRUE or FALSE      e.g. ROT_PVT:F:5  (stored as text)
// Every later record is one table row with exactly one cell per field.
// A cell starting with a double quote is quoted ("" inside stands for one
// quote); any other cell runs to the next comma and may contain quotes, so
// angles such as 52°09'22.178" need no quoting.
#include <string>
#include <string_view>
#include <vector>

namespace quarn {

enum class CsvFieldKind { Text, Number, Angle, Flag };

struct CsvFieldSpec {
  std::string name;  // dBase field name, 1 to 10 characters of A-Z, 0-9, _
  CsvFieldKind kind = CsvFieldKind::Text;
  int width = 0;
  int decimals = 0;  // numbers only
};

// A validated table ready to be written: cells are CP1252 bytes, numbers are
// kept as their CSV text (the value is written from it, not re-derived).
struct CsvTable {
  std::vector<CsvFieldSpec> fields;
  std::vector<std::vector<std::string>> rows;
};

// Splits CSV text into records of cells. False with a message naming the
// line on an unterminated quote, a line break inside quotes, or text after a
// closing quote.
bool ParseCsvRecords(std::string_view text, std::vector<std::vector<std::string>>& records,
                     std::string& error);

// Parses one header cell such as "A_M:N:16.4".
bool ParseFieldSpec(const std::string& cell, CsvFieldSpec& def, std::string& error);

// Checks one CP1252 cell against its field; on failure says why.
bool CheckCell(const CsvFieldSpec& def, const std::string& cell, std::string& error);

// Parses and validates a whole UTF-8 CSV text. Errors name the line and field.
bool BuildCsvTable(std::string_view csvUtf8, CsvTable& table, std::string& error);

// Writes the table as a dBase file (code page mark CP1252) through a temporary
// sibling, reads it back to compare every cell, and only then replaces `path`.
// On failure `path` is untouched.
bool WriteDbfTable(const CsvTable& table, const std::string& path, std::string& error);

}  // namespace quarn
