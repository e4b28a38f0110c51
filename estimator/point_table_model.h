#pragma once
// The three tables of quarn-7 without a window: a point table (ID, X, Y, Z)
// for each side and the residual table (X, Y, Z). Cell texts are the files' single-byte bytes; every coordinate
// is read into a number once, when its text is set, so a computation takes
// the numbers as they are. The window's grids are views of these objects.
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
  // Points: ID, X, Y, Z. Residuals: X, Y, Z.
  int ColCount() const { return kind_ == PointTableKind::Points ? 4 : 3; }
  const char* ColLabel(int col) const;
  // The column of the X coordinate (1 for points, 0 for residuals).
  int FirstCoordinateCol() const { return kind_ == PointTableKind::Points ? 1 : 0; }

  std::string Cell(int row, int col) const;
  // Stores the text as typed; a coordinate keeps the number it reads as
  // (0 when it is not a number).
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
  // Row i becomes the former row order[i]; order is a permutation.
  void Reorder(const std::vector<int>& order);

  // ID, X, Y, Z texts of every row (residual rows leave the ID empty).
  std::vector<PointRow> Rows() const;
  // The numbers of one row's coordinates.
  Point3 Coordinates(int row) const { return rows_[static_cast<size_t>(row)].value; }
  // Whether every coordinate cell of the row holds a number.
  bool HasAllCoordinates(int row) const;

  // Residual rows: the residual of one point.
  void SetResidual(int row, const Point3& residual);

 private:
  struct Row {
    std::string id;
    std::string text[3];
    Point3 value;
    bool number[3] = {false, false, false};
  };
  static void SetCoordinate(Row& row, int k, std::string text);

  PointTableKind kind_;
  std::vector<Row> rows_;
};

}  // namespace quarn
