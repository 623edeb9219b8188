#include "sysutils/name_lookup.h"

#include <string>

#include "gtest/gtest.h"

namespace SysUtils {
namespace {

// Only names the machine answers itself: no query leaves it.
TEST(NameLookupTest, AnswersWithinTheDeadline) {
  const struct {
    const char* host;
    const char* address;  // null: the lookup fails
  } kCases[] = {
      {"127.0.0.1", "127.0.0.1"},  // numeric: taken as it is
      {"127.1.2.3", "127.1.2.3"},
      {"localhost", "127.0.0.1"},  // the hosts file
      {"", nullptr},
  };
  for (const auto& c : kCases) {
    std::string address = "unchanged";
    const Status status = LookUpIPv4(c.host, 2000, &address);
    if (c.address == nullptr) {
      EXPECT_NE(status, kSuccess) << c.host;
      EXPECT_EQ(address, "unchanged") << c.host;
    } else {
      EXPECT_EQ(status, kSuccess) << c.host;
      EXPECT_EQ(address, c.address) << c.host;
    }
  }
}

}  // namespace
}  // namespace SysUtils
