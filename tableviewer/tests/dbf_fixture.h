#pragma once
// Tables of many records, raw access to what was written, and a fresh
// folder per test.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <shapefil.h>

#include "common/handles.h"
#include "testsupport/dbf_writer.h"
#include "testsupport/files.h"

namespace quarn::testing {

// A table of `fields` numeric fields and `records` records.
inline void WriteGrid(const std::string& path, int fields, int records) {
  std::vector<DbfField> defs;
  for (int c = 0; c < fields; ++c) defs.push_back({"F" + std::to_string(c), 'N', 4, 0});
  std::vector<std::vector<std::string>> recs(records, std::vector<std::string>(fields));
  for (int r = 0; r < records; ++r) {
    for (int c = 0; c < fields; ++c) recs[r][c] = std::to_string(r);
  }
  ASSERT_TRUE(WriteDbf(path, defs, recs));
}

struct FieldInfo {
  std::string name;
  char native;
  int width;
  int decimals;
  bool operator==(const FieldInfo& o) const {
    return name == o.name && native == o.native && width == o.width && decimals == o.decimals;
  }
};

inline std::vector<FieldInfo> ReadFieldInfo(const std::string& path) {
  std::vector<FieldInfo> out;
  DbfHandle dbf(DBFOpen(path.c_str(), "rb"));
  if (!dbf) return out;
  for (int i = 0; i < DBFGetFieldCount(dbf.get()); ++i) {
    char name[12] = {};
    int w = 0, d = 0;
    DBFGetFieldInfo(dbf.get(), i, name, &w, &d);
    out.push_back({name, DBFGetNativeFieldType(dbf.get(), i), w, d});
  }
  return out;
}

// Every record's raw bytes (deletion flag included), as stored.
inline std::vector<std::string> ReadRecords(const std::string& path) {
  std::vector<std::string> out;
  DbfHandle dbf(DBFOpen(path.c_str(), "rb"));
  if (!dbf) return out;
  int length = 1;
  for (int i = 0; i < DBFGetFieldCount(dbf.get()); ++i) {
    int w = 0;
    DBFGetFieldInfo(dbf.get(), i, nullptr, &w, nullptr);
    length += w;
  }
  for (int r = 0; r < DBFGetRecordCount(dbf.get()); ++r) {
    out.emplace_back(DBFReadTuple(dbf.get(), r), length);
  }
  return out;
}

// A fresh empty folder of that name, below one temporary folder for the
// whole test program, which goes when the program ends.
inline std::string FreshDir(const std::string& name) {
  static const TempFolder root;
  const std::filesystem::path dir = root / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string() + "/";
}

}  // namespace quarn::testing
