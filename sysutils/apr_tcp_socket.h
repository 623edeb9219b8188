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

class AprTcpSocket : public AprSocket {
 public:
  AprTcpSocket();
  ~AprTcpSocket() override;

  // True when APR accepted the option.
  bool SetOption(int32_t option, int32_t on);
  bool SetTimeoutMs(int64_t timeout_ms);
  // kSuccess when connected; kRefused for an empty host or port 0; otherwise
  // APR's status of the failed resolution or connection. The resolved address
  // is reused while host and port stay the same.
  Status Connect(const std::string& host, uint16_t port);
  // One receive; *length in: room in buffer, out: bytes read. APR's status
  // unchanged (kSuccess with at least one byte, EOF, time-up, ...).
  Status Receive(char* buffer, size_t* length);

  // How many address resolutions Connect has attempted on this object.
  int32_t ResolveAttempts() const { return resolve_attempts_; }

 private:
  apr_sockaddr_t* peer_address_;
  std::string peer_host_;
  uint16_t peer_port_;
  int32_t resolve_attempts_;
};

}  // namespace SysUtils

#endif  // SYSUTILS_APR_TCP_SOCKET_H_
