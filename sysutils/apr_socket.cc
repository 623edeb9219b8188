/*
 * Shuts the socket down and closes it before the base destroys its pool.
 */
#include "sysutils/apr_socket.h"

#include <apr_network_io.h>

namespace SysUtils {

AprSocket::~AprSocket() {
  if (socket_ == nullptr) return;
  apr_socket_shutdown(socket_, APR_SHUTDOWN_READWRITE);
  apr_socket_close(socket_);
  socket_ = nullptr;
}

}  // namespace SysUtils
