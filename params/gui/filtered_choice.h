#pragma once
// A choice that a search field narrows: it shows the entries the typed text
// keeps (params/choice_filter.h), the selected one always among them, and
// speaks in entry indices whatever it shows.
#include <string>
#include <vector>

class wxChoice;

namespace quarn {

class FilteredChoice {
 public:
  explicit FilteredChoice(wxChoice* choice = nullptr) : choice_(choice) {}
  void Attach(wxChoice* choice) { choice_ = choice; }
  wxChoice* Choice() const { return choice_; }

  // New entries: the texts shown, the texts searched, the selected entry (-1 none).
  void SetEntries(std::vector<std::string> labels, std::vector<std::string> searchTexts,
                  int selection);
  // The search field's text (single-byte, as the entries).
  void SetFilter(std::string filter);
  // Selects an entry (-1 none), showing it even when the filter would not.
  void Select(int entry);
  // The entry shown at a position of the choice; -1 for none.
  int EntryAt(int position) const;
  int Selection() const;

 private:
  void Refill(int selection);

  wxChoice* choice_;
  std::vector<std::string> labels_, texts_;
  std::vector<int> shown_;
  std::string filter_;
};

}  // namespace quarn
