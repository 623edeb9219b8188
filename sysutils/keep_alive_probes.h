// The dead-peer probe timing of a TCP socket in the system's own terms; one
// implementation in unix/, one in win32/. Used by AprTcpSocket only.
#ifndef SYSUTILS_KEEP_ALIVE_PROBES_H_
#define SYSUTILS_KEEP_ALIVE_PROBES_H_

#include <apr_portable.h>

#include <cstdint>

#include "sysutils/apr_tcp_socket.h"

namespace SysUtils {

// True when the system took kKeepAliveIdleSeconds and its companions.
bool TuneKeepAliveProbes(apr_os_sock_t fd);
// Fills what the system reports of the timing; leaves the rest at -1.
void ReadKeepAliveTiming(apr_os_sock_t fd, KeepAliveProbes* probes);

// The char pointers suit both option signatures (POSIX and Winsock).
inline bool SetIntOption(apr_os_sock_t fd, int level, int name, int value) {
  return setsockopt(fd, level, name, reinterpret_cast<const char*>(&value),
                    sizeof(value)) == 0;
}

// -1 when the system refuses to tell.
inline int32_t GetIntOption(apr_os_sock_t fd, int level, int name) {
  int value = 0;
  socklen_t length = sizeof(value);
  if (getsockopt(fd, level, name, reinterpret_cast<char*>(&value), &length) !=
      0) {
    return -1;
  }
  return value;
}

}  // namespace SysUtils

#endif  // SYSUTILS_KEEP_ALIVE_PROBES_H_
