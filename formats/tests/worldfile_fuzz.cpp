// World-file text from anywhere: parsing must never crash or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/world_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quarn::WorldFile w;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (quarn::ParseWorldFile(text, w)) {
    // Accepted values are finite and place the image somewhere.
    if (!(w.pixelSizeX != 0 && w.pixelSizeY != 0)) __builtin_trap();
  }
  return 0;
}
