#pragma once
// Small dBase tables written with Shapelib for reader tests.
#include <string>
#include <vector>

namespace quarn::testing {

struct DbfField {
  std::string name;
  char type;  // 'C' text, 'N' number, 'F' float, 'L' logical, 'D' date
  int width;
  int decimals;
};

// One text per field, numbers as text. A shorter row leaves its last
// fields blank; an empty row adds no record.
using DbfRows = std::vector<std::vector<std::string>>;

enum class DbfCells {
  kAsText,     // stored as the text stands, left-aligned, as other programs may write them
  kFormatted,  // numbers right-aligned with the field's decimals, as Shapelib writes them;
               // a text longer than its field is refused
};

// Writes a new table; false when a field or a cell is refused.
bool WriteDbf(const std::string& path, const std::vector<DbfField>& fields, const DbfRows& rows,
              DbfCells cells = DbfCells::kAsText, const char* codePage = "LDID/87");

}  // namespace quarn::testing
