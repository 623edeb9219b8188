// An IPv4 TCP client socket for one connection attempt and its connection; to
// connect again, make a new object. Used by one thread at a time.
#ifndef SYSUTILS_APR_TCP_SOCKET_H_
#define SYSUTILS_APR_TCP_SOCKET_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "sysutils/apr_socket.h"
#include "sysutils/status.h"

struct apr_sockaddr_t;

namespace SysUtils {

// APR's socket option numbers.
constexpr int32_t kSoKeepAlive = 2;  // APR_SO_KEEPALIVE
constexpr int32_t kSoNonBlock = 8;   // APR_SO_NONBLOCK

// The keep-alive settings of a socket as the system reports them; -1 where
// the system has no such setting.
struct KeepAliveProbes {
  int32_t on = -1;
  int32_t idle_seconds = -1;
  int32_t interval_seconds = -1;
  int32_t count = -1;
};

class AprTcpSocket : public AprSocket {
 public:
  AprTcpSocket();
  ~AprTcpSocket() override;

  // True when APR accepted the option and, for kSoKeepAlive on, the system
  // took the probe timing above too.
  bool SetOption(int32_t option, int32_t on);
  bool SetTimeoutMs(int64_t timeout_ms);
  // kSuccess when connected; kRefused for an empty host or port 0; otherwise
  // APR's status of the failed resolution or connection. The time-out bounds
  // the whole attempt, the name's lookup included. The resolved address is
  // reused while host and port stay the same.
  Status Connect(const std::string& host, uint16_t port);
  // One receive; *length in: room in buffer, out: bytes read. APR's status
  // unchanged (kSuccess with at least one byte, EOF, time-up, ...).
  Status Receive(char* buffer, size_t* length);
  // Both directions; a Receive in progress on another thread returns at once
  // (on Winsock it is cancelled too), and a later one fails at once. The one
  // call that may come from a second thread, while the socket is not being
  // replaced. False without a socket.
  bool ShutDown();
  // The address the last Connect resolved host to, as numbers; empty when
  // none did.
  const std::string& PeerAddress() const { return peer_numeric_; }

  // Test seams.
  // How many address resolutions Connect has attempted on this object.
  int32_t ResolveAttemptsForTest() const { return resolve_attempts_; }
  // Reads the keep-alive settings back from the system; false without a
  // socket.
  bool GetKeepAliveProbesForTest(KeepAliveProbes* probes) const;

 private:
  // Applies the probe timing to the system socket; false if any was refused.
  bool TuneKeepAliveProbes();
  // Connects to peer_address_ by the monotonic deadline; APR_TIMEUP when it
  // passed first. Leaves the socket's time-out at 0 for the caller to
  // restore.
  Status ConnectBefore(uint64_t deadline_ms);

  apr_sockaddr_t* peer_address_;
  std::string peer_host_;
  std::string peer_numeric_;
  uint16_t peer_port_;
  int32_t resolve_attempts_;
  int64_t timeout_ms_;  // the last SetTimeoutMs; -1: none, block
};

}  // namespace SysUtils

#endif  // SYSUTILS_APR_TCP_SOCKET_H_
