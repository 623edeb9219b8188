#include "sysutils/status.h"

#include <apr_errno.h>
#include <gtest/gtest.h>

#include <cerrno>

namespace SysUtils {
namespace {

// The codes a socket call fails with: Winsock's own on Windows, which APR
// passes on as system errors, errno values elsewhere.
#if defined(_WIN32)
constexpr int kOsWouldBlock = WSAEWOULDBLOCK;
constexpr int kOsTimedOut = WSAETIMEDOUT;
constexpr int kOsRefused = WSAECONNREFUSED;
constexpr int kOsUnreachable = WSAEHOSTUNREACH;
constexpr int kOsReset = WSAECONNRESET;
// APR reads Winsock's "timed out" as a receive time-out as well.
constexpr bool kOsTimedOutIsTimeUp = true;
#else
constexpr int kOsWouldBlock = EAGAIN;
constexpr int kOsTimedOut = ETIMEDOUT;
constexpr int kOsRefused = ECONNREFUSED;
constexpr int kOsUnreachable = EHOSTUNREACH;
constexpr int kOsReset = ECONNRESET;
constexpr bool kOsTimedOutIsTimeUp = false;
#endif

struct Meaning {
  Status status;
  bool time_up;
  bool would_block;
  bool timed_out;
  bool end_of_file;
  bool refused;
  bool unreachable;
};

class StatusTest : public testing::TestWithParam<Meaning> {};

TEST_P(StatusTest, EachStatusHasOnlyItsOwnMeaning) {
  const Meaning& m = GetParam();
  EXPECT_EQ(m.time_up, IsTimeUp(m.status));
  EXPECT_EQ(m.would_block, IsWouldBlock(m.status));
  EXPECT_EQ(m.timed_out, IsTimedOut(m.status));
  EXPECT_EQ(m.end_of_file, IsEndOfFile(m.status));
  EXPECT_EQ(m.refused, IsConnectionRefused(m.status));
  EXPECT_EQ(m.unreachable, IsHostUnreachable(m.status));
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, StatusTest,
    testing::Values(Meaning{kSuccess, false, false, false, false, false, false},
                    Meaning{kRefused, false, false, false, false, false, false},
                    Meaning{APR_TIMEUP, true, false, false, false, false,
                            false},
                    Meaning{APR_EOF, false, false, false, true, false, false},
                    Meaning{APR_FROM_OS_ERROR(kOsWouldBlock), false, true,
                            false, false, false, false},
                    Meaning{APR_FROM_OS_ERROR(kOsTimedOut), kOsTimedOutIsTimeUp,
                            false, true, false, false, false},
                    Meaning{APR_FROM_OS_ERROR(kOsRefused), false, false, false,
                            false, true, false},
                    Meaning{APR_FROM_OS_ERROR(kOsUnreachable), false, false,
                            false, false, false, true},
                    Meaning{APR_FROM_OS_ERROR(kOsReset), false, false, false,
                            false, false, false}));

}  // namespace
}  // namespace SysUtils
