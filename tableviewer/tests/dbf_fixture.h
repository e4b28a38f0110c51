#pragma once
// Small dBase files built on the fly, and raw access to what was written.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <shapefil.h>

#include "common/handles.h"

namespace quarn::testing {

struct FieldDef {
  std::string name;
  char native;  // 'C', 'N', 'F', 'D', 'L'
  int width;
  int decimals;
};

// Values are written as given (numbers as text), one vector per record.
inline void WriteDbf(const std::string& path, const std::vector<FieldDef>& fields,
                     const std::vector<std::vector<std::string>>& records,
                     const char* codePage = "LDID/87") {
  DbfHandle dbf(DBFCreateEx(path.c_str(), codePage));
  ASSERT_TRUE(dbf) << path;
  for (const FieldDef& f : fields) {
    ASSERT_GE(DBFAddNativeFieldType(dbf.get(), f.name.c_str(), f.native, f.width, f.decimals), 0);
  }
  for (std::size_t r = 0; r < records.size(); ++r) {
    for (std::size_t c = 0; c < fields.size(); ++c) {
      std::string value = records[r][c];
      ASSERT_TRUE(DBFWriteAttributeDirectly(dbf.get(), static_cast<int>(r), static_cast<int>(c),
                                            value.data()));
    }
  }
}

// A table of `fields` numeric fields and `records` records.
inline void WriteGrid(const std::string& path, int fields, int records) {
  std::vector<FieldDef> defs;
  for (int c = 0; c < fields; ++c) defs.push_back({"F" + std::to_string(c), 'N', 4, 0});
  std::vector<std::vector<std::string>> recs(records, std::vector<std::string>(fields));
  for (int r = 0; r < records; ++r) {
    for (int c = 0; c < fields; ++c) recs[r][c] = std::to_string(r);
  }
  WriteDbf(path, defs, recs);
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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

// A fresh empty folder per test, below one folder per process (test programs
// of several builds may run at once), removed when the program ends.
inline std::string FreshDir(const std::string& name) {
  struct Root {
    std::string path = ::testing::TempDir() + "tablora_" + std::to_string(getpid()) + "/";
    ~Root() { std::system(("rm -rf '" + path + "'").c_str()); }
  };
  static const Root root;
  const std::string dir = root.path + name + "/";
  std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
  return dir;
}

inline std::string SourceDir() {
  const char* s = std::getenv("QUARN_TEST_SOURCE_DIR");
  return s ? std::string(s) : std::string(".");
}

}  // namespace quarn::testing
