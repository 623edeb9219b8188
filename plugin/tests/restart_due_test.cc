#include "plugin/restart_due.h"

#include <cstdint>

#include "gtest/gtest.h"

namespace {

struct RestartCase {
  const char* what;
  uint64_t now_ms;
  uint64_t stamp_ms;
  bool due;
  uint64_t left_ms;  // what is left of the delay
};

constexpr uint64_t kMax = UINT64_MAX;
constexpr uint64_t kTickWrap = 0xFFFFFFFFull;  // the tick count's last value

const RestartCase kCases[] = {
    {"no time passed", 5000, 5000, false, 10000},
    {"4000 ms", 4000, 0, false, 6000},
    {"exactly 10000 ms", 10000, 0, false, 0},
    {"10001 ms", 10001, 0, true, 0},
    {"exactly 10000 ms later in the day", 123456789 + 10000, 123456789, false,
     0},
    {"10001 ms later in the day", 123456789 + 10001, 123456789, true, 0},
    // Across the 64-bit wrap the difference is still exact.
    {"10000 ms across the 64-bit wrap", 4999, kMax - 5000, false, 0},
    {"10001 ms across the 64-bit wrap", 5000, kMax - 5000, true, 0},
    // The tick count wraps at 32 bits; a 64-bit difference then is huge.
    {"tick count wrapped after the stamp", 100, kTickWrap - 100, true, 0},
    {"9999 ms before the tick wrap", kTickWrap, kTickWrap - 9999, false, 1},
};

TEST(RestartDueTest, FiresOnlyAfterMoreThanTenSeconds) {
  for (const RestartCase& c : kCases) {
    EXPECT_EQ(RestartDue(c.now_ms, c.stamp_ms), c.due) << c.what;
    EXPECT_EQ(RestartDelayLeftMs(c.now_ms, c.stamp_ms), c.left_ms) << c.what;
  }
}

}  // namespace
