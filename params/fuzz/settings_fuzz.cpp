// Settings-file reader on arbitrary bytes; a read that succeeds must also
// write back out (or be refused) without trouble.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "params/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  quarn::SettingsFileRecord record;
  if (quarn::ReadSettingsStream(in, record).status == quarn::SettingsReadStatus::kOk) {
    std::string text, error;
    quarn::FormatSettingsText(record, text, error);
  }
  return 0;
}
