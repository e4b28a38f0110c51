#pragma once
// The search fields of the set choosers: which entries a typed text keeps.
// With over 200 Transverse Mercator sets, scrolling is no way to find one.
#include <string>
#include <string_view>
#include <vector>

namespace quarn {

// Whether `text` contains `part`, ignoring ASCII case; an empty part is in
// every text.
bool ContainsIgnoringCase(std::string_view text, std::string_view part);

// Indices, ascending, of the entries whose search text holds every
// blank-separated word of `filter` (ignoring case), so that "dhdn 31467" finds
// "DHDN / 3-degree Gauss-Kruger zone 3". The entry `keep` (the current
// selection, -1 for none) stays whether it matches or not: a choice never
// loses what it shows as chosen. An empty filter keeps every entry.
std::vector<int> FilterChoiceEntries(const std::vector<std::string>& searchTexts,
                                     std::string_view filter, int keep = -1);

}  // namespace quarn
