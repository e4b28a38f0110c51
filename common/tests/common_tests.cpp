#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <filesystem>

#include "common/dbf_records.h"
#include "common/handles.h"
#include "common/safe_replace.h"
#include "common/textcodec.h"

namespace {

TEST(TextCodec, DegreeSignIsOneByteInFiles) {
  EXPECT_EQ(quarn::Cp1252ToUtf8("50\xB0"), "50\xC2\xB0");
  EXPECT_EQ(quarn::Utf8ToCp1252("50\xC2\xB0"), "50\xB0");
}

TEST(TextCodec, EveryByteRoundTrips) {
  std::string all;
  for (int c = 1; c < 256; ++c) all.push_back(static_cast<char>(c));
  EXPECT_EQ(quarn::Utf8ToCp1252(quarn::Cp1252ToUtf8(all)), all);
}

TEST(TextCodec, Cp1252SpecialsAndUnmappable) {
  EXPECT_EQ(quarn::Cp1252ToUtf8("\x80"), "\xE2\x82\xAC");           // euro sign
  EXPECT_EQ(quarn::Utf8ToCp1252("\xE2\x82\xAC"), "\x80");
  EXPECT_EQ(quarn::Utf8ToCp1252("\xE4\xB8\xAD"), "?");              // CJK
  EXPECT_EQ(quarn::Utf8ToCp1252("\xF0\x9F\x98\x80"), "?");          // emoji
  EXPECT_EQ(quarn::Utf8ToCp1252(std::string("a\xB0", 2)), "a\xB0");  // stray byte kept
}

TEST(SafeReplace, TempPathKeepsFolderAndExtension) {
  const std::string t = quarn::TempSiblingPath("/a/b.c/name.dbf");
  EXPECT_EQ(t.rfind("/a/b.c/name.~quarn", 0), 0u);
  EXPECT_EQ(t.substr(t.size() - 4), ".dbf");
  const std::string u = quarn::TempSiblingPath("/a/b.c/noext");
  EXPECT_EQ(u.rfind("/a/b.c/noext.~quarn", 0), 0u);
}

TEST(SafeReplace, CommitReplacesAndFailureKeepsTarget) {
  const std::string dir = ::testing::TempDir();
  const std::string target = dir + "/quarn_safe_target.txt";
  { std::ofstream(target) << "old"; }
  const std::string temp = quarn::TempSiblingPath(target);
  { std::ofstream(temp) << "new"; }
  ASSERT_TRUE(quarn::CommitReplace(temp, target));
  std::string s;
  std::ifstream(target) >> s;
  EXPECT_EQ(s, "new");
  EXPECT_FALSE(quarn::CommitReplace(dir + "/does_not_exist.tmp", target));
  std::ifstream(target) >> s;
  EXPECT_EQ(s, "new");
  std::remove(target.c_str());
}

// A table cut short holds fewer records than its header counts.
TEST(DbfRecords, HeldIsWhatTheFileHolds) {
  const std::string path = ::testing::TempDir() + "/quarn_common_records.dbf";
  {
    quarn::DbfHandle dbf(DBFCreate(path.c_str()));
    ASSERT_TRUE(dbf);
    ASSERT_EQ(DBFAddField(dbf.get(), "V", FTInteger, 5, 0), 0);
    for (int r = 0; r < 4; ++r) ASSERT_TRUE(DBFWriteIntegerAttribute(dbf.get(), r, 0, r));
  }
  std::uintmax_t end = 0;  // where the last record ends; an end-of-file marker may follow
  {
    quarn::DbfHandle dbf(DBFOpen(path.c_str(), "rb"));
    ASSERT_TRUE(dbf);
    end = static_cast<std::uintmax_t>(dbf->nHeaderLength) + 4u * dbf->nRecordLength;
    ASSERT_EQ(dbf->nRecordLength, 6);
  }
  const struct {
    std::uintmax_t size;
    long held;
  } cases[] = {{end + 1, 4}, {end, 4}, {end - 1, 3}, {end - 6, 3}, {end - 7, 2}, {0, 0}};
  for (const auto& c : cases) {
    std::filesystem::resize_file(path, c.size);
    quarn::DbfHandle dbf(DBFOpen(path.c_str(), "rb"));
    if (!dbf) {
      EXPECT_EQ(c.held, 0) << c.size;
      continue;
    }
    EXPECT_EQ(quarn::DbfRecordsHeld(dbf.get(), path), c.held) << c.size;
    EXPECT_EQ(quarn::DbfRecordsFitFile(dbf.get(), path), c.held == 4) << c.size;
  }
  std::remove(path.c_str());
}

}  // namespace
