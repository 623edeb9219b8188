// Allocation failures injected into host operations: the n-th allocation
// from the moment a case arms the injector throws std::bad_alloc, for every
// n until the operation runs through without meeting it. Each failure must
// come back as a result (never as an exception), leave the model usable and
// leak nothing (the leak checker of the sanitizer build watches the last).
#include <functional>
#include <string>

#include "gtest/gtest.h"
#include "plugin/tests/test_model.h"
#include "sysutils/tests/failing_allocator.h"
#include "tests/fake_host/fake_host.h"

namespace plugin_test {
namespace {

// Far more allocations than any of these operations makes.
constexpr long kMostAllocations = 2000;

struct Case {
  const char* name;
  bool open_first;
  // The operation; true when it succeeded.
  std::function<bool(TestModel*)> run;
  // Undoes a success, so the next attempt starts from the same place.
  std::function<void(TestModel*)> undo;
};

bool GetPropertyInfos(TestModel* model) {
  PropertyDescriptionRecord* records = nullptr;
  int count = 0;
  if (!model->GetModelPropertyInfos(&records, &count)) return false;
  return model->FreeModelPropertyInfos(&records, count);
}

bool GetChannelPropertyInfos(TestModel* model) {
  ChannelTypeDescriptionRecord* records = nullptr;
  int count = 0;
  if (!model->GetChannelPropertyInfos(&records, &count)) return false;
  return model->FreeChannelPropertyInfos(&records, count);
}

TEST(ModelAllocationTest, EveryFailedAllocationIsAResultAndTheModelGoesOn) {
  const Case cases[] = {
      {"OpenModel", false, [](TestModel* m) { return m->OpenModel(); },
       [](TestModel* m) { m->CloseModel(); }},
      {"GetModelPropertyInfos", false, GetPropertyInfos, nullptr},
      {"GetChannelPropertyInfos", false, GetChannelPropertyInfos, nullptr},
      {"StartModel(true)", true,
       [](TestModel* m) { return m->StartModel(true); },
       [](TestModel* m) { m->StopModel(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HookLog log;
    test_host::FakeHost host;
    TestModel model(&log);
    host.Attach(&model);
    if (c.open_first) {
      ASSERT_TRUE(model.OpenModel());
    }
    bool finished = false;
    long failures = 0;
    for (long n = 0; n < kMostAllocations && !finished; ++n) {
      failing_allocator::ArmEveryThread(n);
      bool result = false;
      EXPECT_NO_THROW(result = c.run(&model)) << n;
      const bool tripped = failing_allocator::Tripped();
      failing_allocator::ArmEveryThread(-1);
      finished = !tripped;
      if (finished) {
        EXPECT_TRUE(result) << n;
      } else {
        ++failures;
      }
      int state = -1;
      model.GetModelState(&state);
      // A start that reports failure left the model stopped, and the other
      // way round.
      EXPECT_EQ(state == kModelRunning, result && c.open_first) << n;
      if (result && c.undo) c.undo(&model);
    }
    EXPECT_TRUE(finished);
    EXPECT_GT(failures, 0);  // the operation did allocate, and failed
    // Still whole: the same operation succeeds once nothing fails.
    EXPECT_TRUE(c.run(&model));
    if (c.undo) c.undo(&model);
    EXPECT_TRUE(model.CloseModel());
  }
}

}  // namespace
}  // namespace plugin_test
