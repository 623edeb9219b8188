#include "sysutils/keep_alive_probes.h"

#include <netinet/in.h>
#include <netinet/tcp.h>

#include "tunables/tunables.h"

namespace SysUtils {

bool TuneKeepAliveProbes(apr_os_sock_t fd) {
  return SetIntOption(fd, IPPROTO_TCP, TCP_KEEPIDLE,
                      Tunables::kKeepAliveIdleSeconds) &&
         SetIntOption(fd, IPPROTO_TCP, TCP_KEEPINTVL,
                      Tunables::kKeepAliveIntervalSeconds) &&
         SetIntOption(fd, IPPROTO_TCP, TCP_KEEPCNT,
                      Tunables::kKeepAliveProbeCount);
}

void ReadKeepAliveTiming(apr_os_sock_t fd, KeepAliveProbes* probes) {
  probes->idle_seconds = GetIntOption(fd, IPPROTO_TCP, TCP_KEEPIDLE);
  probes->interval_seconds = GetIntOption(fd, IPPROTO_TCP, TCP_KEEPINTVL);
  probes->count = GetIntOption(fd, IPPROTO_TCP, TCP_KEEPCNT);
}

}  // namespace SysUtils
