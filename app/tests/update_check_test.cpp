#include "app/update_check.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "common/tests/hostile_fixtures.h"

namespace quarn {
namespace {

// A server on 127.0.0.1 that reads the request and then does what the test
// says with the connection, until the client leaves, `stop` is set or 30 s
// have passed.
class HostileServer {
 public:
  using Behaviour = std::function<void(int fd, const std::atomic<bool>& stop)>;
  explicit HostileServer(Behaviour behaviour) : behaviour_(std::move(behaviour)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
        ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
      return;
    }
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~HostileServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
  }
  std::string Site() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  std::string Request() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return request_;
  }

  // Sends all of `text`; false once the client is gone.
  static bool Send(int fd, const std::string& text) {
    return ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
  }

 private:
  void Serve() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!stop_ && std::chrono::steady_clock::now() < end) {
      pollfd p{listener_, POLLIN, 0};
      if (::poll(&p, 1, 100) != 1) continue;
      const int c = ::accept(listener_, nullptr, nullptr);
      if (c < 0) continue;
      std::string request;
      char buf[1024];
      while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd q{c, POLLIN, 0};
        if (::poll(&q, 1, 2000) != 1) break;
        const ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, static_cast<size_t>(n));
      }
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        request_ = request;
      }
      behaviour_(c, stop_);
      ::close(c);
    }
  }

  Behaviour behaviour_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::string request_;  // the last one
  std::thread thread_;
};

HostileServer::Behaviour Answer(std::string text) {
  return [text](int fd, const std::atomic<bool>&) { HostileServer::Send(fd, text); };
}

HostileServer::Behaviour Ok(const std::string& body) {
  return Answer("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
}

struct AnswerCase {
  const char* what;
  const char* body;
  UpdateOutcome outcome;
  const char* text;
};

class UpdateAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(UpdateAnswerTest, TheSiteAnswerDecidesTheText) {
  const AnswerCase& c = GetParam();
  HostileServer server(Ok(c.body));
  const UpdateAnswer a = FetchLatestRelease(server.Site(), 5000);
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

TEST(UpdateCheckTest, NoServerMeansUnableToConnect) {
  std::string site;
  {
    HostileServer closed(Ok(""));  // a free port, closed again before the fetch
    site = closed.Site();
  }
  const UpdateAnswer a = FetchLatestRelease(site, 5000);
  EXPECT_EQ(a.outcome, UpdateOutcome::kCannotOpen);
  EXPECT_EQ(OutcomeText(site, a), "Unable to connect \"" + site + "\". ");
}

// Endless bytes in 64 KB pieces: `head`, then `piece(i)` until the client leaves.
HostileServer::Behaviour Endless(std::string head, std::function<std::string(long)> piece) {
  return [head, piece](int fd, const std::atomic<bool>& stop) {
    if (!HostileServer::Send(fd, head)) return;
    for (long i = 0; !stop; ++i) {
      std::string block;
      while (block.size() < (64u << 10)) block += piece(i++);
      if (!HostileServer::Send(fd, block)) return;
    }
  };
}

struct HostileCase {
  const char* what;
  std::function<HostileServer::Behaviour()> behaviour;
  bool endless;  // would cost unbounded memory or time
};

class HostileAnswerTest : public ::testing::TestWithParam<HostileCase> {};

// Whatever the server does, the check ends by its deadline with "no answer"
// and a bounded amount of memory.
TEST_P(HostileAnswerTest, CountsAsNoAnswer) {
  const HostileCase& c = GetParam();
  HostileServer server(c.behaviour());
  constexpr int kDeadlineMs = 1500;
  const auto start = std::chrono::steady_clock::now();
  UpdateAnswer a = FetchLatestRelease(server.Site(), kDeadlineMs);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(a.outcome, UpdateOutcome::kStreamUnusable) << a.latest;
  EXPECT_LT(took, std::chrono::milliseconds(kDeadlineMs + 1000));
  if (c.endless) {
    const long long growth = quarn::testing::PeakGrowthBytes([&server] {
      return FetchLatestRelease(server.Site(), kDeadlineMs).outcome ==
             UpdateOutcome::kStreamUnusable;
    });
    EXPECT_GE(growth, 0);
    EXPECT_LT(growth, quarn::testing::kHostileAllowance);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Servers, HostileAnswerTest,
    ::testing::Values(
        HostileCase{"StatusLineWithoutEnd",
                    [] { return Endless("HTTP/1.0 200 ", [](long) { return std::string("x"); }); },
                    true},
        HostileCase{"EndlessHeaders",
                    [] {
                      return Endless("HTTP/1.0 200 OK\r\n", [](long i) {
                        return "X-Header-" + std::to_string(i) + ": value\r\n";
                      });
                    },
                    true},
        HostileCase{"BodyDrippingByteByByte",
                    [] {
                      return HostileServer::Behaviour([](int fd, const std::atomic<bool>& stop) {
                        if (!HostileServer::Send(fd, "HTTP/1.0 200 OK\r\n\r\n1")) return;
                        while (!stop && HostileServer::Send(fd, "0")) {
                          std::this_thread::sleep_for(std::chrono::milliseconds(200));
                        }
                      });
                    },
                    false},
        HostileCase{"Silent",
                    [] {
                      return HostileServer::Behaviour([](int, const std::atomic<bool>& stop) {
                        while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(20));
                      });
                    },
                    false},
        HostileCase{"Redirect",
                    [] {
                      return Answer(
                          "HTTP/1.0 302 Found\r\nLocation: http://127.0.0.1:1/\r\n"
                          "Content-Length: 4\r\n\r\n9.99");
                    },
                    false},
        HostileCase{"NotFound",
                    [] { return Answer("HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\n9.99"); },
                    false},
        HostileCase{"NotHttp", [] { return Answer("9.99\r\n\r\n"); }, false},
        HostileCase{"BodyCutShort",
                    [] { return Answer("HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n9.99"); },
                    false},
        HostileCase{"Chunked",
                    [] {
                      return Answer(
                          "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\n9.99\r\n0\r\n\r\n");
                    },
                    false},
        HostileCase{"HeadersEndNever", [] { return Answer("HTTP/1.0 200 OK\r\nX: y\r\n"); }, false}),
    [](const auto& info) { return std::string(info.param.what); });

// The window's side: the check runs beside it and always ends, by the
// deadline at the latest.
TEST(UpdateCheckTest, CheckBesideTheWindowEndsByItsDeadline) {
  HostileServer silent([](int, const std::atomic<bool>& stop) {
    while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  });
  const auto start = std::chrono::steady_clock::now();
  UpdateCheck check(silent.Site(), 800);
  UpdateAnswer a;
  a.outcome = UpdateOutcome::kUpToDate;
  EXPECT_FALSE(check.Poll(a));  // returns at once while the site is asked
  while (!check.Poll(a)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(a.outcome, UpdateOutcome::kStreamUnusable);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));

  HostileServer honest(Ok("1.52"));
  UpdateCheck good(honest.Site(), 5000);
  while (!good.Poll(a)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(a.outcome, UpdateOutcome::kNewer);
  EXPECT_DOUBLE_EQ(a.latest, 1.52);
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
