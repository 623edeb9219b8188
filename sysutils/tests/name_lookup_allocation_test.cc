#include <cstdio>
#include <string>

#include "gtest/gtest.h"
#include "sysutils/name_lookup.h"
#include "sysutils/tests/failed_lookups.h"

namespace SysUtils {
namespace {

// Each allocation of a lookup fails in turn; the name asked again with memory
// to spare is answered, whether it is asked of the system or listed.
TEST(NameLookupAllocationTest, AFailedAllocationLeavesNoNameBehind) {
  // Longer than a string's own room, so that copies of them allocate too.
  const char kAskedName[] = "asked-of-the-system.plates.example";
  const char kListedName[] = "listed-in-the-hosts-file.plates.example";
  const char kHostsPath[] = "name_lookup_allocation_test_hosts";
  FILE* hosts = std::fopen(kHostsPath, "w");
  ASSERT_NE(hosts, nullptr);
  std::fprintf(hosts, "10.9.8.7 %s\n", kListedName);
  std::fclose(hosts);
  const struct {
    const char* host;
    const char* address;
  } kCases[] = {
      {kAskedName, kAnsweredAddress},
      {kListedName, "10.9.8.7"},
  };
  for (const auto& c : kCases) {
    NameLookupService service(&AnswerAtOnce, kHostsPath);
    EXPECT_EQ(FailEachAllocation(&service, c.host, c.address), "");
  }
  std::remove(kHostsPath);
}

}  // namespace
}  // namespace SysUtils
