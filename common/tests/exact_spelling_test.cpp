#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/dbf_records.h"
#include "common/exact_spelling.h"

namespace {

namespace fs = std::filesystem;

// A one-field table whose field name tells which file was read.
void MakeTable(const fs::path& dir, const std::string& name, const char* field) {
  const std::string made = (dir / "made.dbf").string();
  {
    quarn::DbfHandle dbf(DBFCreate(made.c_str()));
    ASSERT_TRUE(dbf);
    ASSERT_EQ(DBFAddField(dbf.get(), field, FTInteger, 5, 0), 0);
    ASSERT_TRUE(DBFWriteIntegerAttribute(dbf.get(), 0, 0, 1));
  }
  fs::rename(made, dir / name);
}

void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

// The table opened is the one named, never a sibling the library would try
// first, and its code page file is the one spelled like it.
TEST(ExactSpelling, TheTableNamedIsTheTableRead) {
  const fs::path dir = fs::path(::testing::TempDir()) / "quarn_exact_spelling";
  fs::remove_all(dir);
  fs::create_directories(dir);
  MakeTable(dir, "t.dbf", "LOWER");
  MakeTable(dir, "t.DBF", "UPPER");
  MakeTable(dir, "t.tab", "TAB");
  MakeTable(dir, "u.DBF", "UPPER");
  MakeTable(dir, "c.DBF", "C");
  WriteText(dir / "c.CPG", "UTF-8");
  WriteText(dir / "c.cpg", "1252");
  MakeTable(dir, "d.dbf", "D");
  WriteText(dir / "d.CPG", "UTF-8");

  const struct {
    const char* name;
    const char* field;     // null: refused
    const char* codePage;  // of its .cpg; null: not checked
  } cases[] = {
      {"t.dbf", "LOWER", nullptr}, {"t.DBF", "UPPER", nullptr},
      {"t.tab", "TAB", nullptr},   {"u.dbf", nullptr, nullptr},  // only u.DBF exists
      {"c.DBF", "C", "UTF-8"},     {"d.dbf", "D", "UTF-8"},      // the only spelling there is
  };
  for (const auto& c : cases) {
    std::string why;
    const quarn::DbfHandle dbf = quarn::OpenDbfTable((dir / c.name).string(), why);
    if (!c.field) {
      EXPECT_FALSE(dbf) << c.name;
      continue;
    }
    ASSERT_TRUE(dbf) << c.name << ": " << why;
    char field[XBASE_FLDNAME_LEN_READ + 1] = {};
    DBFGetFieldInfo(dbf.get(), 0, field, nullptr, nullptr);
    EXPECT_STREQ(field, c.field) << c.name;
    if (c.codePage) {
      EXPECT_STREQ(DBFGetCodePage(dbf.get()), c.codePage) << c.name;
    }
  }
  fs::remove_all(dir);
}

}  // namespace
