#pragma once
// The three tables of quarn-7 without a window: a point table (ID, X, Y, Z)
// for each side and the residual table (X, Y, Z and the standardized
// residual W). Cell texts are the files' single-byte bytes; every coordinate
// is read into a number once, when its text is set, so a computation takes
// the numbers as they are. The window's grids are views of these objects.
#include <optional>
#include <string>
#include <vector>

#include "estimator/helmert_estimate.h"
#include "estimator/point_tables.h"

namespace quarn {

enum class PointTableKind { Points, Residuals };

class PointTableModel {
 public:
  explicit PointTableModel(PointTableKind kind) : kind_(kind) {}

  PointTableKind Kind() const { return kind_; }
  int RowCount() const { return static_cast<int>(rows_.size()); }
  // Points: ID, X, Y, Z. Residuals: X, Y, Z, W.
  int ColCount() const { return 4; }
  const char* ColLabel(int col) const;
  // The column of the X coordinate (1 for points, 0 for residuals).
  int FirstCoordinateCol() const { return kind_ == PointTableKind::Points ? 1 : 0; }

  std::string Cell(int row, int col) const;
  // Characters of the longest text in the column, padding spaces left out:
  // what the column must show so no digit is hidden.
  size_t WidestText(int col) const;
  // Stores the text as typed; a coordinate keeps the number it reads as
  // (0 when it is not a number). The W column is set only with the residual.
  void SetCell(int row, int col, std::string text);

  void Clear() { rows_.clear(); }
  // Appends one row: ID, X, Y, Z (residual tables ignore the ID).
  void AppendRow(const PointRow& row);
  // Rows whose every cell, ID included, is "0".
  void AppendZeroRows(int count);
  // Rows of empty cells (the residual table before a computation).
  void AppendEmptyRows(int count);
  // Removes the rows named (any order; duplicates and out-of-range ignored).
  void RemoveRows(std::vector<int> rows);
  // The row order that sorts by `col`: coordinates and W by value (empty
  // cells first), the ID by its bytes; equal keys keep their order.
  std::vector<int> SortOrder(int col, bool descending) const;
  // Row i becomes the former row order[i]; order is a permutation.
  void Reorder(const std::vector<int>& order);

  // ID, X, Y, Z texts of every row (residual rows leave the ID empty).
  std::vector<PointRow> Rows() const;
  // The numbers of one row's coordinates.
  Point3 Coordinates(int row) const { return rows_[static_cast<size_t>(row)].value; }
  // Whether every coordinate cell of the row holds a number.
  bool HasAllCoordinates(int row) const;

  // Residual rows: the residual of one point and, where the fit has
  // redundancy, its W and whether W exceeds the outlier limit.
  void SetResidual(int row, const Point3& residual, std::optional<double> w, bool flagged);
  std::optional<double> W(int row) const { return rows_[static_cast<size_t>(row)].w; }
  bool Flagged(int row) const { return rows_[static_cast<size_t>(row)].flagged; }
  // W of every row, or nothing when some row has none.
  std::optional<std::vector<double>> AllW() const;

 private:
  struct Row {
    std::string id;
    std::string text[3];
    Point3 value;
    bool number[3] = {false, false, false};
    std::optional<double> w;
    bool flagged = false;
  };
  static void SetCoordinate(Row& row, int k, std::string text);

  PointTableKind kind_;
  std::vector<Row> rows_;
};

// Which rows pair a usable source point with a usable target point: a side
// whose X, Y and Z are all 0 (a padding row) or that lacks a coordinate is
// no point.
std::vector<int> UsablePairs(const PointTableModel& source, const PointTableModel& target);
// The same rule for points read from files, where a missing value reads as 0.
std::vector<int> UsablePairs(const std::vector<Point3>& source, const std::vector<Point3>& target);

// The W figure as the residual table shows it.
std::string FormatW(double w);

}  // namespace quarn
