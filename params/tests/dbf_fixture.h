#pragma once
// Small dBase tables written with Shapelib for the reader tests.
#include <shapefil.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/handles.h"

namespace quarn::testing {

struct Field {
  const char* name;
  DBFFieldType type;  // FTString, FTInteger, FTDouble
  int width;
  int decimals;
};

// Writes `rows` (one text per field; numbers as text) into a new table.
inline bool WriteDbf(const std::string& path, const std::vector<Field>& fields,
                     const std::vector<std::vector<std::string>>& rows) {
  DbfHandle h(DBFCreate(path.c_str()));
  if (!h) return false;
  for (const Field& f : fields) {
    if (DBFAddField(h.get(), f.name, f.type, f.width, f.decimals) < 0) return false;
  }
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < fields.size() && c < rows[r].size(); ++c) {
      const int row = static_cast<int>(r), col = static_cast<int>(c);
      const std::string& v = rows[r][c];
      bool ok = false;
      switch (fields[c].type) {
        case FTInteger: ok = DBFWriteIntegerAttribute(h.get(), row, col, std::stoi(v)); break;
        case FTDouble: ok = DBFWriteDoubleAttribute(h.get(), row, col, std::stod(v)); break;
        default: ok = DBFWriteStringAttribute(h.get(), row, col, v.c_str()); break;
      }
      if (!ok) return false;
    }
  }
  return true;
}

// A fresh folder under the system temp folder, removed at the end of the test.
class TempFolder {
 public:
  TempFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "quarn-params-XXXXXX").string();
    path_ = mkdtemp(tmpl.data()) ? tmpl : std::string();
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace quarn::testing
