#include "sysutils/page_buffer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace {

const size_t kPage = static_cast<size_t>(sysconf(_SC_PAGESIZE));

// The bytes of [from, to) all equal c.
bool AllAre(const char* data, size_t from, size_t to, char c) {
  for (size_t i = from; i < to; ++i) {
    if (data[i] != c) return false;
  }
  return true;
}

TEST(PageBufferTest, IsPageAlignedAndWritableToItsEnd) {
  SysUtils::PageBuffer buffer(3 * kPage + 1);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.data()) % kPage, 0u);
  std::memset(buffer.data(), 'x', 3 * kPage + 1);
  EXPECT_TRUE(AllAre(buffer.data(), 0, 3 * kPage + 1, 'x'));
}

struct ReleaseCase {
  const char* name;
  size_t offset;
  size_t length;
  size_t cleared_from;  // the whole pages inside the range
  size_t cleared_to;
};

// A private anonymous page handed back reads as zeros on Linux, which shows
// exactly which pages went.
TEST(PageBufferTest, ReleasesOnlyTheWholePagesInsideTheRange) {
  const ReleaseCase cases[] = {
      {"two whole pages", kPage, 2 * kPage, kPage, 3 * kPage},
      {"partial ends are kept", kPage / 2, 2 * kPage, kPage, 2 * kPage},
      {"less than a page", 1, kPage, 4 * kPage, 4 * kPage},
      {"beyond the end is cut", 3 * kPage, 100 * kPage, 3 * kPage, 4 * kPage},
      {"past the end", 5 * kPage, kPage, 4 * kPage, 4 * kPage},
  };
  for (const ReleaseCase& c : cases) {
    SysUtils::PageBuffer buffer(4 * kPage);
    std::memset(buffer.data(), 'x', 4 * kPage);
    buffer.Release(c.offset, c.length);
    EXPECT_TRUE(AllAre(buffer.data(), 0, c.cleared_from, 'x')) << c.name;
    EXPECT_TRUE(AllAre(buffer.data(), c.cleared_from, c.cleared_to, '\0'))
        << c.name;
    EXPECT_TRUE(AllAre(buffer.data(), c.cleared_to, 4 * kPage, 'x')) << c.name;
    // A released page takes writes again.
    std::memset(buffer.data(), 'y', 4 * kPage);
    EXPECT_TRUE(AllAre(buffer.data(), 0, 4 * kPage, 'y')) << c.name;
  }
}

}  // namespace
