#include "module/win32/module_ledger.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <vector>

// Outside the DLL no recording layer wraps the heap: the real calls are the
// runtime's own.
extern "C" {
void* __real_malloc(size_t size) { return malloc(size); }
void* __real_calloc(size_t count, size_t size) { return calloc(count, size); }
void* __real_realloc(void* block, size_t size) { return realloc(block, size); }
void __real_free(void* block) { free(block); }
char* __real__strdup(const char* text) { return _strdup(text); }
}  // extern "C"

namespace {

std::vector<uintptr_t>* g_given_back = nullptr;

void Collect(uintptr_t value) { g_given_back->push_back(value); }

std::set<uintptr_t> TakeAll(ModuleLedger& ledger) {
  std::vector<uintptr_t> given_back;
  g_given_back = &given_back;
  ledger.TakeAll(&Collect);
  g_given_back = nullptr;
  EXPECT_EQ(std::set<uintptr_t>(given_back.begin(), given_back.end()).size(),
            given_back.size())
      << "a value given back twice";
  return {given_back.begin(), given_back.end()};
}

// Records, forgets and moves values as heap blocks, slots and handles come
// and go, growing and shrinking through the table's growth steps, and
// checks every answer against a plain set. Each pool has its own spread:
// aligned blocks, small slot numbers from 0, and a long run of consecutive
// values.
TEST(ModuleLedgerTest, AnswersAsASetThroughGrowthAndRemovals) {
  struct Pool {
    const char* name;
    uintptr_t first;
    uintptr_t step;
    uintptr_t count;
  };
  const Pool pools[] = {{"aligned blocks", 0x10000, 16, 4000},
                        {"slots from 0", 0, 1, 80},
                        {"dense run", 0x7ff0, 1, 3000}};
  for (const Pool& pool : pools) {
    SCOPED_TRACE(pool.name);
    static ModuleLedger ledger;
    std::set<uintptr_t> expected;
    std::mt19937 random(20261230);
    auto any_value = [&] {
      return pool.first + pool.step * (random() % pool.count);
    };
    for (int round = 0; round < 60000; ++round) {
      const uintptr_t value = any_value();
      const bool held = expected.count(value) != 0;
      // Recording leans ahead of forgetting in the first half, then behind.
      const unsigned roll = random() % 10;
      const unsigned records = round < 30000 ? 5 : 3;
      if (roll < records) {
        ASSERT_TRUE(ledger.Record(value));
        expected.insert(value);
      } else if (roll < 8) {
        ASSERT_EQ(ledger.Forget(value), held) << value;
        expected.erase(value);
      } else {
        // A move onto a value already held merges the two, as in a set.
        const uintptr_t moved = any_value();
        ASSERT_EQ(ledger.Replace(value, moved), held) << value;
        if (held) {
          expected.erase(value);
          expected.insert(moved);
        }
      }
    }
    EXPECT_EQ(TakeAll(ledger), expected);
    EXPECT_EQ(TakeAll(ledger), std::set<uintptr_t>()) << "not emptied";
    EXPECT_TRUE(ledger.Record(pool.first)) << "unusable after TakeAll";
    EXPECT_EQ(TakeAll(ledger), std::set<uintptr_t>({pool.first}));
  }
}

TEST(ModuleLedgerTest, ForgetsAndReplacesOnlyWhatItHolds) {
  static ModuleLedger ledger;
  EXPECT_FALSE(ledger.Forget(0));
  EXPECT_FALSE(ledger.Forget(0x1000));
  EXPECT_FALSE(ledger.Replace(0x1000, 0x2000));
  ASSERT_TRUE(ledger.Record(0));
  ASSERT_TRUE(ledger.Record(0x1000));
  ASSERT_TRUE(ledger.Record(0x1000));  // once is enough
  EXPECT_TRUE(ledger.Replace(0x1000, 0x1001));
  EXPECT_FALSE(ledger.Forget(0x1000));
  EXPECT_TRUE(ledger.Replace(0, 0x3000));
  EXPECT_FALSE(ledger.Forget(0));
  EXPECT_EQ(TakeAll(ledger), std::set<uintptr_t>({0x1001, 0x3000}));
}

}  // namespace
