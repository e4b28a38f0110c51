#include "common/dbf_records.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace quarn {

long DbfRecordsHeld(const DBFInfo* dbf, const std::string& path) {
  if (!dbf || dbf->nRecords <= 0 || dbf->nRecordLength <= 0 || dbf->nHeaderLength < 0) return 0;
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  const auto header = static_cast<std::uintmax_t>(dbf->nHeaderLength);
  if (ec || size < header) return 0;
  const std::uintmax_t held = (size - header) / static_cast<std::uintmax_t>(dbf->nRecordLength);
  return static_cast<long>(std::min<std::uintmax_t>(held, static_cast<std::uintmax_t>(dbf->nRecords)));
}

}  // namespace quarn
