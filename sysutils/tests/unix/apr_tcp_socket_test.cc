#include "sysutils/apr_tcp_socket.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <vector>

#include "server/loopback_peer.h"
#include "sysutils/tests/receiver_socket.h"
#include "tunables/tunables.h"

// The socket cases that hold only on Linux: wine reports no keep-alive
// timing of a connection, and the descriptor limit is POSIX's.
namespace SysUtils {
namespace {

TEST(AprTcpSocketTest, KeepAliveOnTunesTheProbesOfTheConnection) {
  LoopbackPeer listener;
  ASSERT_NE(0, listener.port());
  AprTcpSocket socket;
  KeepAliveProbes before;
  ASSERT_TRUE(socket.GetKeepAliveProbesForTest(&before));
  EXPECT_EQ(0, before.on);
  ASSERT_EQ(kSuccess, ConnectLikeTheReceiver(&socket, listener.port()));
  KeepAliveProbes after;
  ASSERT_TRUE(socket.GetKeepAliveProbesForTest(&after));
  EXPECT_NE(0, after.on);
  EXPECT_EQ(Tunables::kKeepAliveIdleSeconds, after.idle_seconds);
  EXPECT_EQ(Tunables::kKeepAliveIntervalSeconds, after.interval_seconds);
  EXPECT_EQ(Tunables::kKeepAliveProbeCount, after.count);
}

// Lowers the open-file limit and uses up every descriptor, so that the next
// socket cannot be created; restores both on destruction.
class DescriptorsExhausted {
 public:
  DescriptorsExhausted() {
    getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit low = saved_;
    low.rlim_cur = 64;
    setrlimit(RLIMIT_NOFILE, &low);
    for (int fd; (fd = open("/dev/null", O_RDONLY)) >= 0;) fds_.push_back(fd);
  }
  ~DescriptorsExhausted() {
    for (int fd : fds_) close(fd);
    setrlimit(RLIMIT_NOFILE, &saved_);
  }

 private:
  rlimit saved_;
  std::vector<int> fds_;
};

TEST(AprTcpSocketTest, WithoutASocketEveryOperationFails) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // The sanitizer runtimes need descriptors of their own for their checks.
  GTEST_SKIP() << "not meaningful under a sanitizer";
#endif
  LoopbackPeer listener;
  ASSERT_NE(0, listener.port());
  DescriptorsExhausted exhausted;
  AprTcpSocket socket;
  EXPECT_FALSE(socket.SetOption(kSoNonBlock, 1));
  EXPECT_FALSE(socket.SetTimeoutMs(kTimeoutMs));
  EXPECT_FALSE(socket.SetOption(kSoKeepAlive, 1));
  KeepAliveProbes probes;
  EXPECT_FALSE(socket.GetKeepAliveProbesForTest(&probes));
  const Status status = socket.Connect(kLoopback, listener.port());
  EXPECT_NE(kSuccess, status);
  EXPECT_NE(kRefused, status);
  char buffer[8];
  size_t length = sizeof(buffer);
  EXPECT_NE(kSuccess, socket.Receive(buffer, &length));
  EXPECT_EQ(0u, length);
}

}  // namespace
}  // namespace SysUtils
