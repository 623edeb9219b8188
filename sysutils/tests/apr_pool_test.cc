/*
 * Checks pools through APR itself, using clean-up callbacks that bump a counter to show when a
 * pool's contents are torn down. One test follows a single pool through clear, reuse and
 * destruction; the other shows that two pools hang directly under the root and that clearing one
 * does not touch its sibling.
 */
#include "sysutils/apr_pool.h"

#include <apr_pools.h>
#include <gtest/gtest.h>

#include <cstring>

#include "sysutils/apr_object.h"
#include "sysutils/apr_root.h"

namespace SysUtils {
namespace {

apr_status_t CountCleanup(void* data) {
  ++*static_cast<int*>(data);
  return APR_SUCCESS;
}

TEST(AprPoolTest, ClearedPoolRunsCleanUpsAndAllocatesAgain) {
  // Declared outside the block because the pool's destructor still writes to it.
  int cleanups = 0;
  {
    AprPool pool(AprObject::kPoolMaxFree);
    apr_pool_t* raw = pool.GetPool();
    ASSERT_NE(nullptr, raw);
    void* first = apr_palloc(raw, 64);
    ASSERT_NE(nullptr, first);
    // Filling the whole block shows that the memory is really usable.
    std::memset(first, 0xab, 64);
    apr_pool_cleanup_register(raw, &cleanups, &CountCleanup,
                              apr_pool_cleanup_null);

    pool.Clear();
    EXPECT_EQ(1, cleanups);
    EXPECT_EQ(raw, pool.GetPool());
    void* again = apr_palloc(pool.GetPool(), 4096);
    ASSERT_NE(nullptr, again);
    std::memset(again, 0xcd, 4096);
    // Clearing dropped the first registration, so this one brings the count from 1 to 2, not 3.
    apr_pool_cleanup_register(raw, &cleanups, &CountCleanup,
                              apr_pool_cleanup_null);
  }
  // Destruction runs what was registered after the clear, once.
  EXPECT_EQ(2, cleanups);
}

TEST(AprPoolTest, PoolsAreSeparateChildrenOfTheRoot) {
  AprPool a(AprObject::kPoolMaxFree);
  AprPool b(32);
  ASSERT_NE(nullptr, a.GetPool());
  ASSERT_NE(nullptr, b.GetPool());
  EXPECT_NE(a.GetPool(), b.GetPool());
  EXPECT_EQ(AprRoot::Instance()->GetPool(), apr_pool_parent_get(a.GetPool()));
  EXPECT_EQ(AprRoot::Instance()->GetPool(), apr_pool_parent_get(b.GetPool()));
  int cleanups = 0;
  apr_pool_cleanup_register(a.GetPool(), &cleanups, &CountCleanup,
                            apr_pool_cleanup_null);
  b.Clear();  // clearing one pool leaves the other alone
  EXPECT_EQ(0, cleanups);
}

}  // namespace
}  // namespace SysUtils
