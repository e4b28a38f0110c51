#include "formats/file_types.h"

#include <array>

namespace quarn {

namespace {

struct FileTypeRow {
  std::string_view name;
  FileType target;
};

constexpr std::array<FileTypeRow, kFileTypeCount> kFileTypes = {{
    {"ASCII Table file", kFileAsciiTable},
    {"ASCII Grid file", kFileAsciiTable},
    {"Bitmap/Image", kFileImage},
    {"dBase file", kFileDbase},
    {"ESRI Shape file", kFileShape},
    {"GeoTIFF/Special binary grids", kFileAsciiTable},
    {"SPRING files", kFileSpring},
    {"Single Point", -1},
}};

bool InTable(FileType type) { return type >= 0 && type < kFileTypeCount; }

}  // namespace

std::string_view FileTypeName(FileType type) {
  return InTable(type) ? kFileTypes[type].name : std::string_view{};
}

FileType FileTypeFromName(std::string_view name) {
  for (int i = 0; i < kFileTypeCount; ++i) {
    if (kFileTypes[i].name == name) return i;
  }
  return kFileAsciiTable;
}

FileType TargetTypeFor(FileType source) { return InTable(source) ? kFileTypes[source].target : -1; }

bool CanWrite(FileType type) {
  return type == kFileAsciiTable || type == kFileImage || type == kFileDbase ||
         type == kFileShape || type == kFileSpring;
}

}  // namespace quarn
