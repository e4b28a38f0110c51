// The test support library: temporary folders go away with what they hold,
// and the dBase writer stores cells either as given or formatted.
#include <shapefil.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "common/handles.h"
#include "testsupport/dbf_writer.h"
#include "testsupport/files.h"

namespace quarn::testing {
namespace {

namespace fs = std::filesystem;

TEST(TempFolder, IsFreshAndGoesWithItsFiles) {
  fs::path kept;
  {
    TempFolder a, b;
    EXPECT_NE(a.Path(), b.Path());
    EXPECT_TRUE(a.Files().empty());
    ASSERT_TRUE(WriteFile(a.File("b.txt"), "two"));
    ASSERT_TRUE(WriteFile((a / "a.txt").string(), std::string("o\0e", 3)));
    fs::create_directory(a / "sub");
    ASSERT_TRUE(WriteFile((a / "sub" / "c.txt").string(), "x"));
    EXPECT_EQ(a.Files(), (std::vector<std::string>{"a.txt", "b.txt", "sub"}));
    EXPECT_EQ(ReadFile(a.File("a.txt")), std::string("o\0e", 3));
    kept = a.Path();
  }
  EXPECT_FALSE(fs::exists(kept));
  EXPECT_EQ(ReadFile(kept / "a.txt"), "");
  EXPECT_FALSE(WriteFile((kept / "a.txt").string(), "x"));
}

// The raw bytes of a record's field.
std::string Cell(const std::string& path, int row, int field) {
  DbfHandle dbf(DBFOpen(path.c_str(), "rb"));
  if (!dbf) return "?";
  int offset = 1;
  int width = 0;
  for (int i = 0; i <= field; ++i) {
    offset += width;
    DBFGetFieldInfo(dbf.get(), i, nullptr, &width, nullptr);
  }
  return std::string(DBFReadTuple(dbf.get(), row) + offset, width);
}

TEST(WriteDbf, StoresCellsAsGivenOrFormatted) {
  TempFolder dir;
  const std::vector<DbfField> fields = {{"ID", 'N', 5, 0}, {"E", 'N', 8, 2}, {"NAME", 'C', 6, 0}};
  struct Case {
    DbfCells cells;
    DbfRows rows;
    std::string id, e, name;
  };
  const Case cases[] = {
      {DbfCells::kAsText, {{"7", "1.5", "ab"}}, "7    ", "1.5     ", "ab    "},
      {DbfCells::kFormatted, {{"7", "1.5", "ab"}}, "    7", "    1.50", "ab    "},
      {DbfCells::kFormatted, {{"7"}}, "    7", "        ", "      "},  // a short row
  };
  for (const Case& c : cases) {
    const std::string path = dir.File("t.dbf");
    ASSERT_TRUE(WriteDbf(path, fields, c.rows, c.cells));
    EXPECT_EQ(Cell(path, 0, 0), c.id);
    EXPECT_EQ(Cell(path, 0, 1), c.e);
    EXPECT_EQ(Cell(path, 0, 2), c.name);
  }
  // Formatted, a text too long for its field is refused; as text it is cut.
  EXPECT_FALSE(
      WriteDbf(dir.File("long.dbf"), fields, {{"1", "2", "toolong"}}, DbfCells::kFormatted));
  EXPECT_TRUE(WriteDbf(dir.File("cut.dbf"), fields, {{"1", "2", "toolong"}}));
  EXPECT_EQ(Cell(dir.File("cut.dbf"), 0, 2), "toolon");
  EXPECT_FALSE(WriteDbf(dir.File("missing/t.dbf"), fields, {}));
}

}  // namespace
}  // namespace quarn::testing
