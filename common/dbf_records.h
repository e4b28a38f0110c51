#pragma once
// How many records a dBase table really holds. Shapelib trusts the count in
// the header, so a table cut short, or one with a damaged count, would read
// as up to two thousand million empty records (and take an hour to scan).
#include <string>

#include <shapefil.h>

namespace quarn {

// The whole records the file at `path` holds after its header, at most the
// header's count; 0 when the file cannot be measured or a record has no length.
long DbfRecordsHeld(const DBFInfo* dbf, const std::string& path);

// True when the file holds every record its header counts.
inline bool DbfRecordsFitFile(const DBFInfo* dbf, const std::string& path) {
  return dbf && dbf->nRecords >= 0 && DbfRecordsHeld(dbf, path) == dbf->nRecords;
}

}  // namespace quarn
