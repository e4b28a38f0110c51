#include "app/update_check.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/init.h>
#include <wx/socket.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>

namespace quarn {
namespace {

// An HTTP server on 127.0.0.1 that answers one request with `body` and
// gives up after a few seconds without one.
class OneShotServer {
 public:
  explicit OneShotServer(std::string body) : body_(std::move(body)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
        ::listen(listener_, 1) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
      return;
    }
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~OneShotServer() {
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
  }
  int Port() const { return port_; }
  std::string Site() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  const std::string& Request() const { return request_; }  // after the fetch

 private:
  static bool WaitReadable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 5000) == 1;
  }
  void Serve() {
    if (!WaitReadable(listener_)) return;
    const int c = ::accept(listener_, nullptr, nullptr);
    if (c < 0) return;
    char buf[1024];
    while (request_.find("\r\n\r\n") == std::string::npos && WaitReadable(c)) {
      const ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      request_.append(buf, static_cast<size_t>(n));
    }
    const std::string answer = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                               std::to_string(body_.size()) + "\r\nConnection: close\r\n\r\n" +
                               body_;
    ::send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
    ::close(c);
  }

  std::string body_;
  int listener_ = -1;
  int port_ = 0;
  std::string request_;
  std::thread thread_;
};

class UpdateCheckTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    init_ = std::make_unique<wxInitializer>();
    wxSocketBase::Initialize();
  }
  static void TearDownTestSuite() {
    wxSocketBase::Shutdown();
    init_.reset();
  }
  static std::unique_ptr<wxInitializer> init_;
};
std::unique_ptr<wxInitializer> UpdateCheckTest::init_;

struct AnswerCase {
  const char* what;
  const char* body;
  UpdateOutcome outcome;
  const char* text;
};

class UpdateAnswerTest : public UpdateCheckTest,
                         public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(UpdateAnswerTest, TheSiteAnswerDecidesTheText) {
  const AnswerCase& c = GetParam();
  OneShotServer server(c.body);
  ASSERT_GT(server.Port(), 0);
  const UpdateAnswer a = FetchLatestRelease(server.Site(), 5);
  EXPECT_EQ(a.outcome, c.outcome);
  EXPECT_EQ(OutcomeText(server.Site(), a), c.text);
  EXPECT_EQ(server.Request().rfind("GET /tools/quarn/v ", 0), 0u) << server.Request();
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, UpdateAnswerTest,
    ::testing::Values(
        AnswerCase{"SameRelease", "1.51", UpdateOutcome::kUpToDate, "QUARN is up to date."},
        AnswerCase{"NewerRelease", "1.52\r\nrelease notes follow\r\n", UpdateOutcome::kNewer,
                   "A newer release of QUARN is available (current release: 1.52, yours: 1.51) "
                   "at "},
        AnswerCase{"OlderRelease", "1.4", UpdateOutcome::kUpToDate, "QUARN is up to date."},
        AnswerCase{"NoNumber", "<html>moved</html>", UpdateOutcome::kUpToDate,
                   "QUARN is up to date."},
        AnswerCase{"EmptyBody", "", UpdateOutcome::kUpToDate, "QUARN is up to date."}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(UpdateCheckTest, NoServerMeansUnableToConnect) {
  int port = 0;
  {
    OneShotServer closed("");  // a free port, closed again before the fetch
    port = closed.Port();
    // Let the server thread give up at once: connect and leave.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::shutdown(s, SHUT_WR);
    ::close(s);
  }
  const std::string site = "http://127.0.0.1:" + std::to_string(port) + "/";
  const UpdateAnswer a = FetchLatestRelease(site, 5);
  EXPECT_EQ(a.outcome, UpdateOutcome::kCannotOpen);
  EXPECT_EQ(OutcomeText(site, a), "Unable to connect \"" + site + "\". ");
}

TEST(UpdateTextsTest, ReleaseNumbersAndAddresses) {
  struct {
    const char* body;
    double number;
  } cases[] = {{"1.52", 1.52}, {"  +2.0 beta", 2.0}, {"\n1e0", 1.0}, {"-1", -1.0},
               {"v1.52", 0.0}, {"nan", 0.0},         {"1e999", 0.0}, {"", 0.0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ParseReleaseNumber(c.body), c.number) << c.body;

  EXPECT_EQ(ReleaseNumberUrl("http://site.example"), "http://site.example/tools/quarn/v");
  EXPECT_EQ(ProductPageUrl("http://site.example//"), "http://site.example/tools/quarn");
  EXPECT_EQ(ConnectingText("http://site.example/"),
            "Trying to establish connection to \"http://site.example/\"...");
  EXPECT_EQ(OutcomeText("x", {UpdateOutcome::kStreamUnusable, 0}),
            "Unable to connect \"x\". Please try again later. ");
}

}  // namespace
}  // namespace quarn
