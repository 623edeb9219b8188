#include "plugin/restart_due.h"

#include <cstdint>

#include "gtest/gtest.h"

namespace {

struct RestartCase {
  const char* what;
  uint64_t now_ms;
  uint64_t stamp_ms;
  bool due;
};

constexpr uint64_t kMax = UINT64_MAX;
constexpr uint64_t kTickWrap = 0xFFFFFFFFull;  // the tick count's last value

const RestartCase kCases[] = {
    {"no time passed", 5000, 5000, false},
    {"exactly 10000 ms", 10000, 0, false},
    {"10001 ms", 10001, 0, true},
    {"exactly 10000 ms later in the day", 123456789 + 10000, 123456789, false},
    {"10001 ms later in the day", 123456789 + 10001, 123456789, true},
    // Across the 64-bit wrap the difference is still exact.
    {"10000 ms across the 64-bit wrap", 4999, kMax - 5000, false},
    {"10001 ms across the 64-bit wrap", 5000, kMax - 5000, true},
    // The tick count wraps at 32 bits; a 64-bit difference then is huge.
    {"tick count wrapped after the stamp", 100, kTickWrap - 100, true},
    {"9999 ms before the tick wrap", kTickWrap, kTickWrap - 9999, false},
};

TEST(RestartDueTest, FiresOnlyAfterMoreThanTenSeconds) {
  for (const RestartCase& c : kCases) {
    EXPECT_EQ(RestartDue(c.now_ms, c.stamp_ms), c.due) << c.what;
  }
}

}  // namespace
