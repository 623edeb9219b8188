#include <windows.h>

#include "gtest/gtest.h"
#include "sysutils/sleep.h"

namespace SysUtils {
namespace {

// Every allocation of a lookup fails in turn inside a module; once the host
// lets go of the module, it is unloaded: no failed start kept a hold on it.
TEST(NameLookupModuleTest, AFailedAllocationKeepsNoHoldOnTheModule) {
  HMODULE module = LoadLibraryA(MDS_NAME_LOOKUP_MODULE);
  ASSERT_NE(module, nullptr) << GetLastError();
  using FailEach = bool (*)(char*, size_t);
  const auto run = reinterpret_cast<FailEach>(reinterpret_cast<void*>(
      GetProcAddress(module, "FailEachLookupAllocation")));
  ASSERT_NE(run, nullptr);
  char why[256] = {};
  EXPECT_TRUE(run(why, sizeof(why))) << why;
  FreeLibrary(module);
  // The helpers let go as they end, just after they answer.
  for (int i = 0; i < 1000 && GetModuleHandleA(MDS_NAME_LOOKUP_MODULE); ++i) {
    SleepMs(10);
  }
  EXPECT_EQ(GetModuleHandleA(MDS_NAME_LOOKUP_MODULE), nullptr);
}

}  // namespace
}  // namespace SysUtils
