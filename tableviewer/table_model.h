#pragma once
// The open table: one text per cell (the file's single-byte text), a label
// per column and the three per-column lists fieldTypes, fieldWidths and
// fieldDecimals, plus the editing operations that change them. The grid on
// screen is a view of this object.
#include <string>
#include <vector>

namespace quarn {

class TableModel {
 public:
  int RowCount() const { return static_cast<int>(rows_.size()); }
  int ColCount() const { return static_cast<int>(labels_.size()); }

  const std::string& Cell(int row, int col) const { return rows_[row][col]; }
  void SetCell(int row, int col, std::string text) { rows_[row][col] = std::move(text); }

  const std::string& Label(int col) const { return labels_[col]; }
  void SetLabel(int col, std::string label) { labels_[col] = std::move(label); }

  int FieldType(int col) const { return fieldTypes[col]; }
  int FieldWidth(int col) const { return fieldWidths[col]; }
  int FieldDecimals(int col) const { return fieldDecimals[col]; }

  void Clear();
  // Appends a column with every cell set to `fill`. `nativeType` is the
  // dBase type letter of a field read from a file (0 for a new field).
  void AppendColumn(std::string label, int type, int width, int decimals,
                    const std::string& fill = std::string(), char nativeType = 0);
  // The dBase type letter the field had in its file ('C', 'N', 'F', 'D',
  // 'L', ...), kept so saving writes the field back as it was; 0 if new.
  char NativeType(int col) const { return nativeTypes_[col]; }
  // Appends `count` rows of empty cells.
  void AppendRows(int count = 1);
  // Removes the rows / columns named (any order; duplicates and indices out of
  // range are ignored); returns how many were removed. Labels stay with their
  // columns.
  int RemoveRows(std::vector<int> rows);
  int RemoveColumns(std::vector<int> cols);
  // Orders whole rows by `col` (stable: equal keys keep their order):
  // numeric columns by value, empty cells first; others by byte text.
  // Returns true when any row moved.
  bool SortRows(int col, bool reverse);
  // The Modify dialog's result for one column: new width, and decimals for
  // double columns. A string column pads its first row's text up to the new
  // width. Cell texts are otherwise unchanged.
  void ResizeField(int col, int width, int decimals);

  // The three per-column lists, in column order.
  std::vector<int> fieldTypes;
  std::vector<int> fieldWidths;
  std::vector<int> fieldDecimals;

 private:
  std::vector<std::string> labels_;
  std::vector<char> nativeTypes_;
  std::vector<std::vector<std::string>> rows_;  // rows_[row][col]
};

// Deriving a field through a value table ("Code...").
enum class CodeMethod { kKey = 0, kCast = 1, kEmpty = 2 };

struct CodeEntry {
  std::string source;
  std::string code;
};

// Fills the value table from the texts of `sourceCol`: KEY numbers the
// distinct texts in order of first appearance, EMPTY lists them with empty
// codes, CAST converts every row's text to `targetType`.
std::vector<CodeEntry> AnalyseCode(const TableModel& table, int sourceCol, CodeMethod method,
                                   int targetType);

// Appends the derived column named `label` (width: longest code, no decimals)
// and fills each row with the code of the first entry matching its source text.
void ApplyCode(TableModel& table, int sourceCol, const std::vector<CodeEntry>& entries,
               const std::string& label, int targetType);

}  // namespace quarn
