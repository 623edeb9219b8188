#include "sysutils/keep_alive_probes.h"

#include <gtest/gtest.h>

#include "sysutils/apr_tcp_socket.h"
#include "tunables/tunables.h"

namespace SysUtils {
namespace {

// -1: the system does not report that setting (wine, Windows before 10).
void ExpectKitValueOrUnreported(int32_t kit_value, int32_t reported) {
  if (reported != -1) {
    EXPECT_EQ(kit_value, reported);
  }
}

// Keep-alive on takes, and whatever timing the system reports is the kit's.
TEST(KeepAliveProbesTest, KeepAliveOnSetsTheKitsTiming) {
  AprTcpSocket socket;
  ASSERT_TRUE(socket.SetOption(kSoKeepAlive, 1));
  KeepAliveProbes probes;
  ASSERT_TRUE(socket.GetKeepAliveProbesForTest(&probes));
  EXPECT_NE(0, probes.on);
  ExpectKitValueOrUnreported(Tunables::kKeepAliveIdleSeconds,
                             probes.idle_seconds);
  ExpectKitValueOrUnreported(Tunables::kKeepAliveIntervalSeconds,
                             probes.interval_seconds);
  ExpectKitValueOrUnreported(Tunables::kKeepAliveProbeCount, probes.count);
}

}  // namespace
}  // namespace SysUtils
