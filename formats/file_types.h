#pragma once
// The file type codes: the index into the table that fills the source and
// target file type choices of the main window.
#include <string_view>

namespace quarn {

using FileType = int;

enum : FileType {
  kFileAsciiTable = 0,
  kFileAsciiGrid = 1,
  kFileImage = 2,
  kFileDbase = 3,
  kFileShape = 4,
  kFileBinaryGrid = 5,
  kFileSpring = 6,
  kFileSinglePoint = 7,
};

constexpr int kFileTypeCount = 8;

// Display name of a type ("ASCII Table file", ...); empty for codes outside the table.
std::string_view FileTypeName(FileType type);

// The type whose display name equals `name`; 0 when none does.
FileType FileTypeFromName(std::string_view name);

// The one target type offered for a source type (grids are written as ASCII
// tables); -1 for codes outside the table and for single point mode.
FileType TargetTypeFor(FileType source);

// Whether the type's handler can write (grids only read; single point has no handler).
bool CanWrite(FileType type);

}  // namespace quarn
