#pragma once
// "Look for updates...": asks the maker's site for the latest release number
// ("tools/quarn/v", plain text beginning with a decimal number) and says
// whether it is newer than this program's. The texts and the comparison are
// plain functions; the fetch is a small HTTP client of its own, so that a
// hostile or broken server costs a bounded time and a few kilobytes.
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace quarn {

inline constexpr double kQuarnRelease = 1.51;
// The configuration key of the site's address and its default.
inline constexpr const char* kUpdateSiteKey = "/Transformation/UpdateSite";
inline constexpr const char* kDefaultUpdateSite = "http://www.orvandel.example/";

enum class UpdateOutcome {
  kCannotOpen,      // the address could not be opened
  kStreamUnusable,  // opened, but the answer could not be read
  kNewer,           // a newer release exists
  kUpToDate,
};

struct UpdateAnswer {
  UpdateOutcome outcome = UpdateOutcome::kCannotOpen;
  double latest = 0.0;  // the release number read (0 when the answer has none)
};

// The site's address with one trailing "/".
std::string NormaliseSite(std::string_view site);
// Where the release number and the product page are.
std::string ReleaseNumberUrl(std::string_view site);
std::string ProductPageUrl(std::string_view site);

// The decimal number the answer begins with (after blanks), 0 when it begins
// with none or the number is not finite.
double ParseReleaseNumber(std::string_view body);
// Newer or up to date from the answer's body.
UpdateAnswer AnswerFromBody(std::string_view body);

// The dialog's texts: while connecting, and for each outcome.
std::string ConnectingText(std::string_view site);
std::string OutcomeText(std::string_view site, const UpdateAnswer& answer);

// How long the whole check may take, from the name lookup to the last byte.
inline constexpr int kUpdateDeadlineMs = 10000;
// The status line and headers of the answer together, at most.
inline constexpr size_t kMaxUpdateHeaderBytes = 8192;

// Asks the site over HTTP for the release number: connects, sends one GET and
// reads the answer, all within `deadlineMs`. Reads at most
// kMaxUpdateHeaderBytes of status line and headers and a few kilobytes of
// body. Only a complete "200" answer counts; any other status (a redirect
// included), a header too long, a body cut short or the deadline passing
// count as no answer (kStreamUnusable); no connection is kCannotOpen. Needs
// nothing of wx and blocks the calling thread: the window runs it through
// UpdateCheck.
UpdateAnswer FetchLatestRelease(std::string_view site, int deadlineMs = kUpdateDeadlineMs);

// One check running beside the window: the fetch on its own thread, the
// window asking now and then whether it is done. After the deadline (and a
// little grace for a name lookup that does not return) the answer is
// kCannotOpen whatever the thread is still doing.
class UpdateCheck {
 public:
  explicit UpdateCheck(std::string site, int deadlineMs = kUpdateDeadlineMs);
  ~UpdateCheck();
  UpdateCheck(const UpdateCheck&) = delete;
  UpdateCheck& operator=(const UpdateCheck&) = delete;

  // True once there is an outcome; `answer` then holds it.
  bool Poll(UpdateAnswer& answer);

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
  std::chrono::steady_clock::time_point giveUp_;
};

}  // namespace quarn
