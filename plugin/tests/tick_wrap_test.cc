// Run by tests/near_tick_wrap.sh: the 32-bit tick wraps a few seconds after
// the start, and the worker must go on taking requests across it.
#include <cstdint>

#include "gtest/gtest.h"
#include "plugin/tests/test_model.h"
#include "plugin/tests/wait_until.h"
#include "sysutils/tick_count.h"

namespace plugin_test {
namespace {

constexpr uint64_t kTickSpan = uint64_t{1} << 32;
constexpr uint64_t kWrapWithinMs = 20000;

int StateOf(TestModel* model) {
  int state = -1;
  model->GetModelState(&state);
  return state;
}

TEST(TickWrapTest, RequestsAreHandledAfterTheTickWraps) {
  const uint64_t before = SysUtils::TickCountMs();
  if (before < kTickSpan - kWrapWithinMs) {
    GTEST_SKIP() << "the tick is far from its wrap: run near_tick_wrap.sh";
  }
  HookLog log;
  TestModel model(&log);
  ASSERT_TRUE(model.OpenModel());
  ASSERT_TRUE(model.StartModel(true));
  ASSERT_TRUE(model.StopModel(true));
  ASSERT_TRUE(WaitUntil([&] { return SysUtils::TickCountMs() < before; },
                        static_cast<int64_t>(kWrapWithinMs)));
  // Without waits: a worker that dozes through the wrap fails, not hangs.
  EXPECT_TRUE(model.StartModel(false));
  EXPECT_TRUE(
      WaitUntil([&] { return StateOf(&model) == kModelRunning; }, 3000));
  EXPECT_TRUE(model.StopModel(false));
  EXPECT_TRUE(
      WaitUntil([&] { return StateOf(&model) == kModelStopped; }, 3000));
  EXPECT_TRUE(model.CloseModel());
}

}  // namespace
}  // namespace plugin_test
