// The far end of one TCP connection for the socket tests of the kit and the
// receiver: listens on 127.0.0.1 with an ephemeral port, accepts, writes and
// closes, never reads. Built on StreamSocket, so it runs on POSIX sockets and
// on Winsock alike. Test thread only.
#ifndef SERVER_LOOPBACK_PEER_H_
#define SERVER_LOOPBACK_PEER_H_

#include <cstdint>
#include <string_view>

#include "server/stream_socket.h"

class LoopbackPeer {
 public:
  // Listening with the given backlog; port() is 0 when that failed.
  explicit LoopbackPeer(int backlog = 8);
  LoopbackPeer(const LoopbackPeer&) = delete;
  LoopbackPeer& operator=(const LoopbackPeer&) = delete;

  // A loopback port that nobody listens on: listened on, then closed.
  static uint16_t ClosedPort();

  uint16_t port() const { return port_; }
  // Takes the next waiting connection, waiting up to timeout_ms; false when
  // none came. The connection taken before is closed.
  bool Accept(int32_t timeout_ms);
  // Writes all bytes to the accepted connection; false when it failed.
  bool Send(std::string_view bytes);
  // Closes the accepted connection (FIN).
  void CloseConnection() { connection_.Reset(); }

 private:
  StreamSocket listener_;
  StreamSocket connection_;
  uint16_t port_ = 0;
};

#endif  // SERVER_LOOPBACK_PEER_H_
