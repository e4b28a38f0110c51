#pragma once
// Files are single-byte (Windows-1252, the degree sign is the byte 0xB0);
// everything in memory that is shown to a person is UTF-8 / wxString.
// These two functions are the only place where one becomes the other.
#include <string>
#include <string_view>

namespace quarn {

// CP1252 bytes -> UTF-8. Bytes CP1252 leaves undefined map to the C1 control
// of the same value, so every byte string survives a round trip.
std::string Cp1252ToUtf8(std::string_view bytes);

// UTF-8 -> CP1252 bytes. Characters with no single-byte form become '?'.
// Malformed UTF-8 sequences are taken byte by byte as Latin-1.
std::string Utf8ToCp1252(std::string_view utf8);

}  // namespace quarn
