#include "veduri/veduri_receiver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "gtest/gtest.h"
#include "sysutils/status.h"

namespace {

// A loopback port that nobody listens on: bound, then closed.
uint16_t ClosedLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof(address);
  bind(fd, reinterpret_cast<sockaddr*>(&address), size);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return ntohs(address.sin_port);
}

TEST(VedUriReceiverTest, ToleratesOnlyQuietLineStatuses) {
  EXPECT_TRUE(IsToleratedReceiveStatus(70007));  // APR_TIMEUP
  EXPECT_TRUE(IsToleratedReceiveStatus(EAGAIN));
  EXPECT_TRUE(IsToleratedReceiveStatus(ETIMEDOUT));
  EXPECT_FALSE(IsToleratedReceiveStatus(SysUtils::kSuccess));
  EXPECT_FALSE(IsToleratedReceiveStatus(ECONNRESET));
  EXPECT_FALSE(IsToleratedReceiveStatus(ENOTCONN));
  EXPECT_FALSE(IsToleratedReceiveStatus(70014));  // APR_EOF
}

TEST(VedUriReceiverTest, OpenRefusesWhatCannotConnect) {
  CVEDURIReceiver receiver(nullptr);
  EXPECT_EQ(SysUtils::kRefused, receiver.Open("", 7000));
  EXPECT_EQ(SysUtils::kRefused, receiver.Open("127.0.0.1", 0));
  // A wider port arrives as its low 16 bits.
  uint32_t wide_port = 0x10000;
  EXPECT_EQ(SysUtils::kRefused, receiver.Open("127.0.0.1", wide_port));
  const SysUtils::Status refused =
      receiver.Open("127.0.0.1", ClosedLoopbackPort());
  EXPECT_TRUE(SysUtils::IsConnectionRefused(refused)) << refused;
  EXPECT_FALSE(receiver.IsRunning());
  EXPECT_EQ(SysUtils::kSuccess, receiver.Close());
}

}  // namespace
