// The socket cases' shared set-up: a socket made as the receiver makes its
// own, connected to a loopback port.
#ifndef SYSUTILS_TESTS_RECEIVER_SOCKET_H_
#define SYSUTILS_TESTS_RECEIVER_SOCKET_H_

#include <gtest/gtest.h>

#include <cstdint>

#include "sysutils/apr_tcp_socket.h"

namespace SysUtils {

inline constexpr char kLoopback[] = "127.0.0.1";
inline constexpr int64_t kTimeoutMs = 2000;

// Makes a socket the way the receiver does, connected to port on loopback.
inline Status ConnectLikeTheReceiver(AprTcpSocket* socket, uint16_t port) {
  EXPECT_TRUE(socket->SetOption(kSoNonBlock, 1));
  EXPECT_TRUE(socket->SetOption(kSoKeepAlive, 1));
  EXPECT_TRUE(socket->SetTimeoutMs(kTimeoutMs));
  return socket->Connect(kLoopback, port);
}

}  // namespace SysUtils

#endif  // SYSUTILS_TESTS_RECEIVER_SOCKET_H_
