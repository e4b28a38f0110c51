#pragma once
// "Look for updates...": asks the maker's site for the latest release number
// ("tools/quarn/v", plain text beginning with a decimal number) and says
// whether it is newer than this program's. The texts and the comparison are
// plain functions; the fetch goes through wx's URL classes (wxBase and wxNet,
// no windows).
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

// Opens the release number's address and reads at most a few kilobytes,
// giving up after `timeoutSeconds` without an answer. Needs wx initialised
// (sockets included).
UpdateAnswer FetchLatestRelease(std::string_view site, int timeoutSeconds = 15);

}  // namespace quarn
