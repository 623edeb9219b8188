#include <cstdio>
#include <string>

#include "gtest/gtest.h"
#include "sysutils/name_lookup.h"
#include "sysutils/tests/failing_allocator.h"

namespace SysUtils {
namespace {

// Longer than a string's own room, so that copies of it allocate too.
constexpr char kAskedName[] = "asked-of-the-system.plates.example";
constexpr char kListedName[] = "listed-in-the-hosts-file.plates.example";
// Only a lookup left waiting for nothing uses it up.
constexpr int64_t kWaitMs = 10000;

// Each allocation of a lookup fails in turn, on any thread; the same name
// asked again with memory to spare must then be answered, whatever the failed
// attempt had begun.
TEST(NameLookupAllocationTest, AFailedAllocationLeavesNoNameBehind) {
  const char kHostsPath[] = "name_lookup_allocation_test_hosts";
  FILE* hosts = std::fopen(kHostsPath, "w");
  ASSERT_NE(hosts, nullptr);
  std::fprintf(hosts, "10.9.8.7 %s\n", kListedName);
  std::fclose(hosts);
  const struct {
    const char* host;
    const char* address;
  } kCases[] = {
      {kAskedName, "10.0.0.1"},
      {kListedName, "10.9.8.7"},
  };
  for (const auto& c : kCases) {
    const std::string host = c.host;
    NameLookupService service(
        [](const std::string&, std::string* address) {
          *address = "10.0.0.1";
          return kSuccess;
        },
        kHostsPath);
    bool failed_every_one = false;
    for (long n = 0; !failed_every_one; ++n) {
      SCOPED_TRACE(host + ", allocation " + std::to_string(n));
      std::string address;
      failing_allocator::ArmEveryThread(n);
      const Status status = service.LookUpIPv4(host, kWaitMs, &address);
      failed_every_one = !failing_allocator::Tripped();
      failing_allocator::ArmEveryThread(-1);
      if (failed_every_one) {
        EXPECT_EQ(status, kSuccess);
      } else {
        EXPECT_FALSE(IsTimeUp(status));
      }
      address.clear();
      ASSERT_EQ(service.LookUpIPv4(host, kWaitMs, &address), kSuccess);
      EXPECT_EQ(address, c.address);
      EXPECT_EQ(service.Busy(), 0u);
    }
  }
  std::remove(kHostsPath);
}

}  // namespace
}  // namespace SysUtils
