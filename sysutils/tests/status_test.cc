/*
 * Pins down how the kit reads a status: which predicates accept it, which number it has on each
 * system and which words the trace prints for it. System errors come from OsErrorStatus, so the
 * same tables serve both platforms. The first suite runs once per Meaning row, while the other two
 * loop over a table and name the failing row in the message.
 */
#include "sysutils/status.h"

#include <apr_errno.h>
#include <gtest/gtest.h>

#include "sysutils/name_lookup.h"
#include "sysutils/tests/os_status.h"

namespace SysUtils {
namespace {

// One status with the answer each predicate must give. time_up and timed_out are separate columns
// because APR_TIMEUP, a wait that ran out, is not the system's own time-out error.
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

// Every predicate runs on every row, so one widened to accept a neighbour's status fails on that
// neighbour's row.
TEST_P(StatusTest, EachStatusHasOnlyItsOwnMeaning) {
  const Meaning& m = GetParam();
  EXPECT_EQ(m.time_up, IsTimeUp(m.status));
  EXPECT_EQ(m.would_block, IsWouldBlock(m.status));
  EXPECT_EQ(m.timed_out, IsTimedOut(m.status));
  EXPECT_EQ(m.end_of_file, IsEndOfFile(m.status));
  EXPECT_EQ(m.refused, IsConnectionRefused(m.status));
  EXPECT_EQ(m.unreachable, IsHostUnreachable(m.status));
}

// Success, kRefused and a reset must satisfy no predicate; kRefused in particular is not a refused
// connection. The time-out row asks OsTimedOutIsTimeUp for its first answer, as the two meanings
// overlap on one platform.
INSTANTIATE_TEST_SUITE_P(
    Statuses, StatusTest,
    testing::Values(
        Meaning{kSuccess, false, false, false, false, false, false},
        Meaning{kRefused, false, false, false, false, false, false},
        Meaning{APR_TIMEUP, true, false, false, false, false, false},
        Meaning{APR_EOF, false, false, false, true, false, false},
        Meaning{OsErrorStatus(OsError::kWouldBlock), false, true, false, false,
                false, false},
        Meaning{OsErrorStatus(OsError::kTimedOut), OsTimedOutIsTimeUp(), false,
                true, false, false, false},
        Meaning{OsErrorStatus(OsError::kConnectionRefused), false, false, false,
                false, true, false},
        Meaning{OsErrorStatus(OsError::kHostUnreachable), false, false, false,
                false, false, true},
        Meaning{OsErrorStatus(OsError::kReset), false, false, false, false,
                false, false}));

// The numbers an integrator reads in "Unknow error (error code: N)", as the
// README (both systems) and doc/WINDOWS.md list them.
TEST(StatusNumbersTest, AreTheOnesTheGuidesList) {
#if defined(_WIN32)
  constexpr bool kWindows = true;
#else
  constexpr bool kWindows = false;
#endif
  // Both columns are written as literals, so a change in a number shows up here. A refused
  // connection is plain errno 111 on Linux; on Windows it is Winsock's 10061 plus APR's offset of
  // 720000, giving 730061.
  const struct {
    const char* meaning;
    Status status;
    Status on_linux;
    Status on_windows;
  } kCases[] = {
      {"name not found", NameNotFoundStatus(), 669998, 731001},
      {"given up after the time-out", APR_TIMEUP, 70007, 70007},
      {"out of memory", APR_ENOMEM, 12, 12},
      {"refused", OsErrorStatus(OsError::kConnectionRefused), 111, 730061},
      {"host unreachable", OsErrorStatus(OsError::kHostUnreachable), 113,
       730065},
      {"the system's time-out", OsErrorStatus(OsError::kTimedOut), 110, 730060},
      {"reset", OsErrorStatus(OsError::kReset), 104, 730054},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.status, kWindows ? c.on_windows : c.on_linux) << c.meaning;
  }
}

// The words the integrator's trace gives each status.
TEST(StatusTextTest, NamesTheMeaningsAndNoOthers) {
  // The last row is a number that has none of the meanings above it, which exercises the fallback
  // text.
  const struct {
    Status status;
    const char* text;
  } kCases[] = {
      {kSuccess, "success"},
      {kRefused, "refused by the plug-in"},
      {NameNotFoundStatus(), "no such name"},
      {APR_TIMEUP, "time-out"},
      {OsErrorStatus(OsError::kConnectionRefused), "connection refused"},
      {OsErrorStatus(OsError::kHostUnreachable), "host unreachable"},
      {OsErrorStatus(OsError::kTimedOut), "timed out"},
      {OsErrorStatus(OsError::kReset), "connection reset"},
      {OsErrorStatus(OsError::kWouldBlock), "no data waiting"},
      {APR_EOF, "closed by the server"},
      {APR_ENOMEM, "out of memory"},
      {123456789, "other status"},
  };
  for (const auto& c : kCases) {
    EXPECT_STREQ(StatusText(c.status), c.text) << c.status;
  }
}

}  // namespace
}  // namespace SysUtils
