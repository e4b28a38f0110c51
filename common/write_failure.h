#pragma once
// Why a target could not be written: the file the user would look for and
// the system's reason, so the run's error message can tell both ("out.shp:
// No space left on device") instead of a bare number.
#include <string>

namespace quarn {

class WriteFailure {
 public:
  // Notes `file` with the system's text for `error` (an errno value; 0 is
  // taken as an input/output error). The first failure wins: later ones
  // follow from it.
  void Note(const std::string& file, int error);
  // Notes `file` with a reason of our own.
  void NoteText(const std::string& file, const std::string& reason);
  // Notes a whole text that already names the file.
  void NoteLine(const std::string& text) { NoteText(text, {}); }
  bool Noted() const { return !file_.empty(); }
  void Clear();
  // "FILE: REASON" (the text alone for NoteLine), or empty when nothing was noted.
  std::string Text() const;

 private:
  std::string file_;
  std::string reason_;
};

}  // namespace quarn
