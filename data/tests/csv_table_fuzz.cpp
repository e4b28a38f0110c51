// Any byte string through the CSV table checks: no crash, no overread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/tools/csv_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quarn::CsvTable table;
  std::string error;
  quarn::BuildCsvTable(std::string_view(reinterpret_cast<const char*>(data), size), table, error);
  return 0;
}
