#pragma once
// Text lines of bounded length. A file of one endless line (/dev/zero, a
// generator, a damaged table) must cost a line's worth of memory, not the
// file's, and a line that is too long must be told apart from one that fits.
#include <cstddef>
#include <cstdio>
#include <istream>
#include <string>

namespace quarn {

// Lines are read into 2048-byte buffers: 2047 characters and the terminator.
inline constexpr std::size_t kMaxLineBytes = 2047;

enum class LineRead {
  kLine,     // `line` holds the line without its "\n"
  kTooLong,  // longer than the limit: `line` holds its start
  kEnd,      // nothing left
  kError,    // reading failed (errno says why for the FILE* reader)
};

// What becomes of the rest of a line that is too long.
enum class LongLine {
  kSkip,  // read through to its end, so the next read gets the next line
  kStop,  // left unread: the reader gives up on the file (an endless line ends at once)
};

// One line of at most `maxBytes` characters, not counting the line break
// ("\n", or "\r\n" whose "\r" stays in `line`). The last line needs no break.
LineRead ReadBoundedLine(std::FILE* in, std::string& line, LongLine rest = LongLine::kSkip,
                         std::size_t maxBytes = kMaxLineBytes);
LineRead ReadBoundedLine(std::istream& in, std::string& line, LongLine rest = LongLine::kSkip,
                         std::size_t maxBytes = kMaxLineBytes);

}  // namespace quarn
