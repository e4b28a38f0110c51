#pragma once
// The two kinds of blank characters in the files and fields the programs
// read, and the blank text built on the narrower one.
#include <string_view>

namespace quarn {

// A space or a tab: what pads a typed field, a fixed-column line or a table cell.
constexpr bool IsSpaceOrTab(char c) { return c == ' ' || c == '\t'; }

// Any white space of the "C" locale (space, \t, \n, \v, \f, \r): what
// separates the words of a text file.
constexpr bool IsWhiteSpace(char c) {
  return IsSpaceOrTab(c) || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Whether `text` is empty or holds only spaces and tabs.
constexpr bool IsBlankText(std::string_view text) {
  for (const char c : text) {
    if (!IsSpaceOrTab(c)) return false;
  }
  return true;
}

// Whether the first character of `line` that is not a space or a tab is a
// '#': a comment, never a point, whatever digits it holds.
constexpr bool IsCommentLine(std::string_view line) {
  for (const char c : line) {
    if (!IsSpaceOrTab(c)) return c == '#';
  }
  return false;
}

}  // namespace quarn
