/*
 * Connects and reads an IPv4 TCP stream through APR, keeping the whole connection attempt under
 * one deadline. The constructor makes the socket in the object's pool; when that fails socket_
 * stays null, and the public calls that need it fail instead of handing it to APR. Connect
 * resolves the host, keeps the address for a repeat call and, when a time-out is set, leaves the
 * waiting to ConnectBefore. The time-out last set is shared state: it bounds lookup and connection
 * together and is then put back on the socket for Receive.
 */
#include "sysutils/apr_tcp_socket.h"

#include <apr_errno.h>
#include <apr_network_io.h>
#include <apr_poll.h>
#include <apr_portable.h>

#include "sysutils/apr_interval.h"
#include "sysutils/keep_alive_probes.h"
#include "sysutils/name_lookup.h"
#include "sysutils/pending_receive.h"
#include "sysutils/tick_count.h"

namespace SysUtils {

AprTcpSocket::AprTcpSocket()
    : peer_address_(nullptr),
      peer_port_(0),
      resolve_attempts_(0),
      timeout_ms_(-1) {
  apr_pool_t* pool = Pool().GetPool();
  if (pool != nullptr &&
      apr_socket_create(&socket_, APR_INET, SOCK_STREAM, APR_PROTO_TCP, pool) !=
          APR_SUCCESS) {
    // APR may have written the pointer before it failed; null is what the other methods read as
    // having no socket.
    socket_ = nullptr;
  }
}

AprTcpSocket::~AprTcpSocket() {
  // The address lives in the pool, which the base destroys.
  peer_address_ = nullptr;
}

bool AprTcpSocket::SetOption(int32_t option, int32_t on) {
  if (socket_ == nullptr) return false;
  if (apr_socket_opt_set(socket_, option, on) != APR_SUCCESS) return false;
  // Only switching keep-alive on goes on to the probe timing. If that is refused the result is
  // false, although keep-alive itself stays on.
  return option != kSoKeepAlive || on == 0 || TuneKeepAliveProbes();
}

bool AprTcpSocket::TuneKeepAliveProbes() {
  apr_os_sock_t fd;
  if (apr_os_sock_get(&fd, socket_) != APR_SUCCESS) return false;
  // The qualifier picks the namespace's function; without it the name would find this member,
  // which takes no argument.
  return SysUtils::TuneKeepAliveProbes(fd);
}

bool AprTcpSocket::GetKeepAliveProbesForTest(KeepAliveProbes* probes) const {
  *probes = KeepAliveProbes();
  apr_os_sock_t fd;
  if (socket_ == nullptr || apr_os_sock_get(&fd, socket_) != APR_SUCCESS) {
    return false;
  }
  probes->on = GetIntOption(fd, SOL_SOCKET, SO_KEEPALIVE);
  ReadKeepAliveTiming(fd, probes);
  return true;
}

bool AprTcpSocket::SetTimeoutMs(int64_t timeout_ms) {
  if (socket_ == nullptr) return false;
  // Stored even if APR refuses it, as Connect works out its deadline from this field.
  timeout_ms_ = timeout_ms;
  return apr_socket_timeout_set(socket_, MillisToAprInterval(timeout_ms)) ==
         APR_SUCCESS;
}

Status AprTcpSocket::Connect(const std::string& host, uint16_t port) {
  if (host.empty() || port == 0) return kRefused;
  if (socket_ == nullptr) return APR_ENOSOCKET;
  // Taken before the lookup, so that resolving uses up the same budget: with a time-out of 5000 ms
  // and a lookup of 1200 ms, 3800 ms are left for connecting.
  const uint64_t started = MonotonicMs();
  if (peer_address_ == nullptr || host != peer_host_ || port != peer_port_) {
    // Wiped before the lookup, so that a failure in any step below leaves no address for a later
    // call to reuse.
    peer_address_ = nullptr;
    peer_host_.clear();
    peer_numeric_.clear();
    peer_port_ = 0;
    ++resolve_attempts_;
    // The lookup shares the attempt's time-out; APR then only parses.
    std::string numeric;
    const Status found = LookUpIPv4(host, timeout_ms_, &numeric);
    if (found != kSuccess) return found;
    peer_numeric_ = numeric;
    apr_sockaddr_t* address = nullptr;
    const apr_status_t status = apr_sockaddr_info_get(
        &address, numeric.c_str(), APR_INET, port, 0, Pool().GetPool());
    if (status != APR_SUCCESS) return status;
    if (address == nullptr) return APR_EGENERAL;
    peer_address_ = address;
    peer_host_ = host;
    peer_port_ = port;
  }
  // Must come before the cast below: -1 made unsigned would wrap to started - 1, a deadline
  // already past.
  if (timeout_ms_ < 0) return apr_socket_connect(socket_, peer_address_);
  const uint64_t deadline = started + static_cast<uint64_t>(timeout_ms_);
  const Status status = ConnectBefore(deadline);
  apr_socket_timeout_set(socket_, MillisToAprInterval(timeout_ms_));
  return status;
}

// Non-blocking, so that the wait is ours: on Winsock APR makes a socket with
// a positive time-out blocking, and its connect then waits for the system's
// own time-out.
Status AprTcpSocket::ConnectBefore(uint64_t deadline_ms) {
  // A time-out of 0 ends here, as does a lookup that used up all the time.
  if (MonotonicMs() >= deadline_ms) return APR_TIMEUP;
  apr_status_t status = apr_socket_timeout_set(socket_, 0);
  if (status != APR_SUCCESS) return status;
  status = apr_socket_connect(socket_, peer_address_);
  if (!APR_STATUS_IS_EINPROGRESS(status)) return status;
  apr_pollfd_t wanted = {};
  wanted.p = Pool().GetPool();
  wanted.desc_type = APR_POLL_SOCKET;
  // Winsock tells of a failed connect as an exception, not as writable.
  wanted.reqevents = APR_POLLOUT | APR_POLLERR;
  wanted.desc.s = socket_;
  do {
    // Read again on each round, so that interrupted polls do not lengthen the wait. The check
    // below also keeps the remainder above 0.
    const uint64_t now = MonotonicMs();
    if (now >= deadline_ms) return APR_TIMEUP;
    apr_int32_t ready = 0;
    status =
        apr_poll(&wanted, 1, &ready,
                 MillisToAprInterval(static_cast<int64_t>(deadline_ms - now)));
  } while (APR_STATUS_IS_EINTR(status));
  if (status != APR_SUCCESS) return status;
  apr_os_sock_t fd;
  status = apr_os_sock_get(&fd, socket_);
  if (status != APR_SUCCESS) return status;
  // A poll that succeeds only says that the attempt is over. SO_ERROR tells how: 0 is connected, a
  // positive value is the system's error, and a negative one is handled as a failure to read the
  // option.
  const int32_t error = GetIntOption(fd, SOL_SOCKET, SO_ERROR);
  if (error < 0) return apr_get_netos_error();
  return error == 0 ? APR_SUCCESS : APR_FROM_OS_ERROR(error);
}

Status AprTcpSocket::Receive(char* buffer, size_t* length) {
  if (length == nullptr) return kRefused;
  // An empty buffer would read nothing, which APR would report as EOF.
  if (buffer == nullptr || *length == 0) {
    *length = 0;
    return kRefused;
  }
  if (socket_ == nullptr) {
    *length = 0;
    return APR_ENOSOCKET;
  }
  apr_size_t room = *length;
  const apr_status_t status = apr_socket_recv(socket_, buffer, &room);
  *length = room;
  return status;
}

bool AprTcpSocket::ShutDown() {
  if (socket_ == nullptr) return false;
  const bool shut =
      apr_socket_shutdown(socket_, APR_SHUTDOWN_READWRITE) == APR_SUCCESS;
  // Done even when the shutdown was refused, so that a waiting Receive is still ended; the result
  // reports the shutdown alone.
  apr_os_sock_t fd;
  if (apr_os_sock_get(&fd, socket_) == APR_SUCCESS) EndPendingReceive(fd);
  return shut;
}

}  // namespace SysUtils
