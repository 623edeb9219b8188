/*
 * Runs each status through all six predicates and compares every answer with a table row, so a
 * predicate that is true for too much fails as surely as one that misses its own status. System
 * errors come from OsErrorStatus, which keeps the table the same on every platform.
 */
#include "sysutils/status.h"

#include <apr_errno.h>
#include <gtest/gtest.h>

#include "sysutils/tests/os_status.h"

namespace SysUtils {
namespace {

// The rows fill these fields by position, so reordering the flags silently changes what each row
// expects.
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

// kRefused is not a refused connection: its row expects false throughout, as does the reset row.
// Only the timed-out row may expect two meanings, depending on the platform.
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

}  // namespace
}  // namespace SysUtils
