#include "app/update_check.h"

#include <wx/protocol/http.h>
#include <wx/socket.h>
#include <wx/stream.h>
#include <wx/url.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace quarn {
namespace {

// The release number is the first bytes of a tiny text; never read more.
constexpr size_t kMaxAnswerBytes = 4096;

}  // namespace

std::string NormaliseSite(std::string_view site) {
  std::string s(site);
  while (!s.empty() && s.back() == '/') s.pop_back();
  s.push_back('/');
  return s;
}

std::string ReleaseNumberUrl(std::string_view site) { return NormaliseSite(site) + "tools/quarn/v"; }

std::string ProductPageUrl(std::string_view site) { return NormaliseSite(site) + "tools/quarn"; }

double ParseReleaseNumber(std::string_view body) {
  size_t i = 0;
  while (i < body.size() && (body[i] == ' ' || body[i] == '\t' || body[i] == '\r' ||
                             body[i] == '\n' || body[i] == '\v' || body[i] == '\f')) {
    ++i;
  }
  bool negative = false;
  if (i < body.size() && (body[i] == '+' || body[i] == '-')) negative = body[i++] == '-';
  double value = 0.0;
  const char* begin = body.data() + i;
  const auto [ptr, ec] =
      std::from_chars(begin, body.data() + body.size(), value, std::chars_format::general);
  if (ec != std::errc() || ptr == begin || !std::isfinite(value)) return 0.0;
  return negative ? -value : value;
}

UpdateAnswer AnswerFromBody(std::string_view body) {
  UpdateAnswer a;
  a.latest = ParseReleaseNumber(body);
  a.outcome = a.latest > kQuarnRelease ? UpdateOutcome::kNewer : UpdateOutcome::kUpToDate;
  return a;
}

std::string ConnectingText(std::string_view site) {
  return "Trying to establish connection to \"" + std::string(site) + "\"...";
}

std::string OutcomeText(std::string_view site, const UpdateAnswer& answer) {
  switch (answer.outcome) {
    case UpdateOutcome::kCannotOpen:
      return "Unable to connect \"" + std::string(site) + "\". ";
    case UpdateOutcome::kStreamUnusable:
      return "Unable to connect \"" + std::string(site) + "\". Please try again later. ";
    case UpdateOutcome::kNewer: {
      char text[160];
      std::snprintf(text, sizeof text,
                    "A newer release of QUARN is available (current release: %4.2lf, yours: "
                    "%4.2lf) at ",
                    answer.latest, kQuarnRelease);
      return text;
    }
    case UpdateOutcome::kUpToDate:
      break;
  }
  return "QUARN is up to date.";
}

UpdateAnswer FetchLatestRelease(std::string_view site, int timeoutSeconds) {
  UpdateAnswer answer;
  wxURL url(wxString::FromUTF8(ReleaseNumberUrl(site)));
  if (url.GetError() != wxURL_NOERR) return answer;
  url.GetProtocol().SetTimeout(timeoutSeconds > 0 ? timeoutSeconds : 1);
  const std::unique_ptr<wxInputStream> in(url.GetInputStream());
  if (!in) return answer;
  if (!in->IsOk()) {
    answer.outcome = UpdateOutcome::kStreamUnusable;
    return answer;
  }
  // As many bytes as the stream reports, within the cap; to its end when it
  // reports no size.
  const wxFileOffset reported = in->GetSize();
  const size_t want = reported > 0 && static_cast<size_t>(reported) < kMaxAnswerBytes
                          ? static_cast<size_t>(reported)
                          : kMaxAnswerBytes;
  std::vector<char> body(want);
  size_t got = 0;
  while (got < want && !in->Eof()) {
    in->Read(body.data() + got, want - got);
    const size_t n = in->LastRead();
    if (n == 0) break;
    got += n;
  }
  return AnswerFromBody(std::string_view(body.data(), got));
}

}  // namespace quarn
