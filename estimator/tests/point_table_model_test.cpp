// The tables behind the quarn-7 grids: texts and the numbers read from them.
#include "estimator/point_table_model.h"

#include <gtest/gtest.h>

namespace quarn {
namespace {

TEST(PointTableModel, CoordinatesAreReadWhenTheirTextIsSet) {
  PointTableModel t(PointTableKind::Points);
  t.AppendRow({"A", "4000000.5", " 12 ", "x"});
  ASSERT_EQ(t.RowCount(), 1);
  EXPECT_EQ(t.Cell(0, 0), "A");
  EXPECT_EQ(t.Coordinates(0).x, 4000000.5);
  EXPECT_EQ(t.Coordinates(0).y, 12.0);
  EXPECT_EQ(t.Coordinates(0).z, 0.0);  // not a number
  EXPECT_FALSE(t.HasAllCoordinates(0));
  t.SetCell(0, 3, "-7.25");
  EXPECT_EQ(t.Coordinates(0).z, -7.25);
  EXPECT_TRUE(t.HasAllCoordinates(0));
  t.SetCell(0, 0, "B");  // the ID is no coordinate
  EXPECT_EQ(t.Coordinates(0).x, 4000000.5);
}

TEST(PointTableModel, RowsMoveWithTheirNumbers) {
  PointTableModel t(PointTableKind::Points);
  for (const char* id : {"C", "A", "D", "B"}) t.AppendRow({id, id[0] == 'A' ? "1" : "2", "0", "0"});
  t.Reorder({1, 3, 0, 2});
  EXPECT_EQ(t.Cell(0, 0), "A");
  EXPECT_EQ(t.Coordinates(0).x, 1.0);
  t.RemoveRows({3, 0, 3, 9});
  ASSERT_EQ(t.RowCount(), 2);
  EXPECT_EQ(t.Cell(0, 0), "B");
  EXPECT_EQ(t.Cell(1, 0), "C");
  t.AppendZeroRows(1);
  EXPECT_EQ(t.Rows().back(), (PointRow{"0", "0", "0", "0"}));
}

TEST(PointTableModel, ResidualsKeepTheirFullValue) {
  PointTableModel gap(PointTableKind::Residuals);
  EXPECT_STREQ(gap.ColLabel(0), "X");
  EXPECT_STREQ(gap.ColLabel(3), "W");
  gap.AppendEmptyRows(2);
  EXPECT_EQ(gap.Cell(1, 2), "");
  EXPECT_FALSE(gap.AllW());
  gap.SetResidual(1, {0.0012345678, -2, 3}, 4.567, true);
  EXPECT_EQ(gap.Cell(1, 0), "0.001235");
  EXPECT_EQ(gap.Cell(1, 3), "4.57");
  EXPECT_TRUE(gap.Flagged(1));
  EXPECT_FALSE(gap.Flagged(0));
  EXPECT_EQ(gap.Coordinates(1).x, 0.0012345678);
  gap.SetResidual(0, {0, 0, 0}, 0.5, false);
  ASSERT_TRUE(gap.AllW());
  EXPECT_EQ(*gap.AllW(), (std::vector<double>{0.5, 4.567}));
}

// A column must be as wide as its longest value; padding does not count and
// residuals count with their sign and all their digits.
TEST(PointTableModel, WidestTextIgnoresPadding) {
  PointTableModel t(PointTableKind::Points);
  EXPECT_EQ(t.WidestText(1), 0u);
  t.AppendRow({"  P-1  ", "     3898752.518999999854714", "12.5   ", ""});
  t.AppendRow({"P-22", "1", "-7", "     "});
  EXPECT_EQ(t.WidestText(0), 4u);
  EXPECT_EQ(t.WidestText(1), 23u);
  EXPECT_EQ(t.WidestText(2), 4u);
  EXPECT_EQ(t.WidestText(3), 0u);

  PointTableModel gap(PointTableKind::Residuals);
  gap.AppendEmptyRows(1);
  gap.SetResidual(0, {312877.027426, -0.0, 1}, -12.345, false);
  EXPECT_EQ(gap.WidestText(0), std::string("312877.027426").size());
  EXPECT_EQ(gap.Cell(0, 1), "0.000000");  // no minus sign on a zero
  EXPECT_EQ(gap.WidestText(3), std::string("-12.35").size());
}

// Coordinates and W sort by value, IDs by their bytes.
TEST(PointTableModel, SortOrderByValueOrBytes) {
  PointTableModel t(PointTableKind::Points);
  const PointRow rows[] = {
      {"P10", "  10.5", "-2", "x"}, {"P9", "9", "-10", "1"}, {"P100", "-0.5", "3", "2"}};
  for (const PointRow& r : rows) t.AppendRow(r);
  EXPECT_EQ(t.SortOrder(0, false), (std::vector<int>{0, 2, 1}));  // "P10" "P100" "P9"
  EXPECT_EQ(t.SortOrder(1, false), (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(t.SortOrder(2, true), (std::vector<int>{2, 0, 1}));
  EXPECT_EQ(t.SortOrder(3, false), (std::vector<int>{0, 1, 2}));  // not a number first

  PointTableModel gap(PointTableKind::Residuals);
  gap.AppendEmptyRows(3);
  gap.SetResidual(0, {0.2, 0, 0}, 7.5, true);
  gap.SetResidual(2, {-0.01, 0, 0}, 0.4, false);
  EXPECT_EQ(gap.SortOrder(3, true), (std::vector<int>{0, 2, 1}));
  EXPECT_EQ(gap.SortOrder(0, false), (std::vector<int>{1, 2, 0}));
}

// Padding rows and rows with a side left empty are no pairs.
TEST(UsablePairs, SkipsZeroAndIncompleteSides) {
  PointTableModel src(PointTableKind::Points), dst(PointTableKind::Points);
  const PointRow rows[][2] = {
      {{"A", "1", "2", "3"}, {"A", "4", "5", "6"}},
      {{"B", "1", "2", "3"}, {"0", "0", "0", "0"}},    // padded target
      {{"C", "0", "0", "7"}, {"C", "0", "0", "0.0"}},  // target all zero
      {{"D", "1", "", "3"}, {"D", "4", "5", "6"}},     // empty source Y
      {{"E", "0", "0", "1"}, {"E", "0", "1", "0"}},    // zeros, but not all
  };
  for (const auto& r : rows) {
    src.AppendRow(r[0]);
    dst.AppendRow(r[1]);
  }
  src.AppendZeroRows(1);  // no partner at all
  EXPECT_EQ(UsablePairs(src, dst), (std::vector<int>{0, 4}));
  const std::vector<Point3> a = {{1, 2, 3}, {0, 0, 0}, {1, 1, 1}},
                            b = {{1, 2, 3}, {4, 5, 6}, {0, 0, 0}};
  EXPECT_EQ(UsablePairs(a, b), (std::vector<int>{0}));
}

}  // namespace
}  // namespace quarn
