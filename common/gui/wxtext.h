#pragma once
// wxString at the file boundary: single-byte file text in, single-byte out.
#include <string>
#include <string_view>

#include <wx/string.h>

#include "common/textcodec.h"

namespace quarn {

inline wxString FromFileBytes(std::string_view bytes) {
  return wxString::FromUTF8(Cp1252ToUtf8(bytes));
}

inline std::string ToFileBytes(const wxString& text) {
  const wxScopedCharBuffer utf8 = text.utf8_str();
  return Utf8ToCp1252(std::string_view(utf8.data(), utf8.length()));
}

}  // namespace quarn
