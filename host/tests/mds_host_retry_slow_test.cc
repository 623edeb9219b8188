// The stand-in started before the server, with the real plug-in: it keeps
// running while the model retries on its own 10 s schedule, shows each
// retry, and delivers once the server is there.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>

#include <regex>
#include <string>

#include "tools/child_process.h"
#include "tools/scoped_fd.h"

namespace {

// A loopback port bound and never listened on, until the server is to take
// it: connections to it are refused, and in the meantime no other test's
// socket can take it, nor the plug-in's own source port (a client whose
// source port is the one it dials connects to itself).
class HeldPort {
 public:
  // Close-on-exec: the programs the test starts must not hold it too.
  HeldPort() : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (fd_.valid() &&
        bind(fd_.get(), reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        getsockname(fd_.get(), reinterpret_cast<sockaddr*>(&address),
                    &length) == 0) {
      port_ = ntohs(address.sin_port);
    }
  }

  uint16_t port() const { return port_; }
  void Release() { fd_.Reset(); }

 private:
  ScopedFd fd_;
  uint16_t port_ = 0;
};

TEST(MdsHostRetrySlowTest, ShowsAFailedRetryThenRunsOnceTheServerListens) {
  HeldPort held;
  const uint16_t port = held.port();
  ASSERT_NE(port, 0);
  const std::string server = "127.0.0.1:" + std::to_string(port);
  ChildProcess host;
  ASSERT_TRUE(host.Start(
      MDS_HOST_PATH, {"--library", PLUGIN_PATH, "--server", server, "--channel",
                      "101=1", "--count", "2", "--duration", "60"}));
  ASSERT_TRUE(
      host.WaitForOutput(" start_failed error=\"Failed to connect to "
                         "target VED URI.\" retry_in_s=10\n",
                         5000))
      << host.out() << host.err();
  // The model's first retry, about 10 s later, finds no server either.
  ASSERT_TRUE(
      host.WaitForOutput(" retry attempt=1 outcome=failed error=\""
                         "Failed to connect to target VED URI.\"\n",
                         15000))
      << host.out();
  held.Release();
  ChildProcess lpr;
  ASSERT_TRUE(lpr.Start(LPR_SERVER_PATH,
                        {"--port", std::to_string(port), "--channels", "1",
                         "--rate", "10", "--quiet", "--duration", "30"}));
  EXPECT_EQ(host.Finish(20000), 0) << host.out() << host.err();
  const std::string out = host.out();
  EXPECT_NE(out.find(" retry attempt=2 outcome=running\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find(" notify code=3601 "), std::string::npos) << out;
  EXPECT_TRUE(std::regex_search(
      out, std::regex(" message channel_id=101 \\(0x65\\) bytes=[0-9]+ "
                      "channel=1 ")))
      << out;
  EXPECT_NE(out.find(" stopping reason=count\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" summary messages=2 deliveries=2 per_channel=101:2 "),
            std::string::npos)
      << out;
  lpr.Signal(SIGTERM);
  EXPECT_EQ(lpr.Finish(10000), 0);
}

}  // namespace
