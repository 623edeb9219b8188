// A waiting operation called inside a callback, on the model's own model or
// on another one, never waits for a plug-in thread: two models whose
// callbacks stop or close each other cannot hang.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "plugin/delivery.h"
#include "plugin/tests/test_model.h"
#include "plugin/tests/wait_until.h"
#include "tests/fake_host/fake_host.h"

namespace plugin_test {
namespace {

using test_host::FakeHost;
using test_host::NotifyCall;
using CodeList = std::vector<int>;

// Long enough for a loaded machine, far shorter than a hang.
constexpr int64_t kReturnBoundMs = 5000;

enum class Operation { kStopWithWait, kClose };
enum class Target { kOwn, kOther, kEachOther };

struct CycleCase {
  const char* name;
  Operation operation;
  Target target;
};

const CycleCase kCases[] = {
    {"StopModel(true) on its own model", Operation::kStopWithWait,
     Target::kOwn},
    {"StopModel(true) on the other model", Operation::kStopWithWait,
     Target::kOther},
    {"StopModel(true) on each other at once", Operation::kStopWithWait,
     Target::kEachOther},
    {"CloseModel on its own model", Operation::kClose, Target::kOwn},
    {"CloseModel on the other model", Operation::kClose, Target::kOther},
    {"CloseModel on each other at once", Operation::kClose, Target::kEachOther},
};

// Lets the callbacks that must act at once meet before either acts.
class Rendezvous {
 public:
  explicit Rendezvous(int parties) : left_(parties) {}
  void ArriveAndWait() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (--left_ == 0) met_.notify_all();
    met_.wait_for(lock, std::chrono::milliseconds(kReturnBoundMs),
                  [this] { return left_ <= 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable met_;
  int left_;
};

// One model, its host and what its callback's call gave.
struct Side {
  HookLog log;
  FakeHost host;
  std::unique_ptr<TestModel> model;
  std::atomic<int> result{-1};  // -1: not returned (yet)
  std::atomic<bool> acted{false};

  Side() : model(std::make_unique<TestModel>(&log)) {
    host.Attach(model.get());
  }
  int State() {
    int state = -1;
    model->GetModelState(&state);
    return state;
  }
};

bool Call(Operation operation, TestModel* model) {
  return operation == Operation::kClose ? model->CloseModel()
                                        : model->StopModel(true);
}

// Where the callback runs: a notify callback on the model's worker, or
// OnMessage on a thread delivering to the model, as its receiver does.
enum class Place { kNotifyOnTheWorker, kMessageOnADeliveringThread };

void RunCase(Place place, const CycleCase& c) {
  // Before the sides: their callbacks may reach it until they are gone.
  Rendezvous both(c.target == Target::kEachOther ? 2 : 1);
  Side a;
  Side b;
  // A's callback acts on its target; B's acts only when each acts on the
  // other. Each acts once, and both act at once.
  const auto act = [&c, &both](Side* self, Side* target) {
    if (self->acted.exchange(true)) return;
    both.ArriveAndWait();
    self->result = Call(c.operation, target->model.get()) ? 1 : 0;
  };
  const auto arm = [&](Side* self, Side* target) {
    if (place == Place::kNotifyOnTheWorker) {
      self->host.SetNotifyAction([=](const NotifyCall& call) {
        if (call.code == kNotifyConnectionRestored) act(self, target);
      });
    } else {
      self->log.SetMessageAction(
          [=](const std::string&) { act(self, target); });
    }
  };
  std::vector<Side*> actors = {&a};
  if (c.target == Target::kEachOther) actors.push_back(&b);
  arm(&a, c.target == Target::kOwn ? &a : &b);
  if (c.target == Target::kEachOther) arm(&b, &a);
  ASSERT_TRUE(a.model->OpenModel());
  ASSERT_TRUE(b.model->OpenModel());
  ASSERT_TRUE(b.model->StartModel(true));
  ASSERT_TRUE(a.model->StartModel(true));
  std::vector<std::thread> deliverers;
  if (place == Place::kMessageOnADeliveringThread) {
    for (Side* actor : actors) {
      deliverers.emplace_back(
          [actor] { DeliverMessage("plate", 5, actor->model.get()); });
    }
  }

  for (Side* actor : actors) {
    if (!WaitUntil([actor] { return actor->result.load() >= 0; },
                   kReturnBoundMs)) {
      // The plug-in's threads are stuck in each other: nothing can be
      // closed or destroyed any more, so the program ends here.
      std::fprintf(stderr, "HANG: %s did not return within %lld ms\n", c.name,
                   static_cast<long long>(kReturnBoundMs));
      std::fflush(stderr);
      std::abort();
    }
    // The call waits for nothing, so it cannot say the request was done.
    EXPECT_EQ(actor->result, 0);
  }
  for (std::thread& deliverer : deliverers) deliverer.join();

  // What a stop queued is carried out; a close changes nothing.
  std::vector<Side*> targets;
  if (c.target != Target::kOther) targets.push_back(&a);
  if (c.target != Target::kOwn) targets.push_back(&b);
  for (Side* target : targets) {
    if (c.operation == Operation::kStopWithWait) {
      ASSERT_TRUE(
          target->host.WaitForCode(kNotifyConnectionLost, 1, kDefaultWaitMs));
      EXPECT_EQ(target->State(), kModelStopped);
      EXPECT_FALSE(target->model->AutoRestartArmedForTest());
    } else {
      EXPECT_EQ(target->State(), kModelRunning);
      EXPECT_TRUE(target->model->IsRunning());
      EXPECT_EQ(target->log.Count("OnStop"), 0);
      EXPECT_EQ(target->log.Count("OnClose"), 0);
    }
  }

  // A host thread closes both; each sends its 3600 once.
  for (Side* side : {&a, &b}) {
    EXPECT_TRUE(side->model->CloseModel());
    EXPECT_FALSE(side->model->IsRunning());
    EXPECT_EQ(side->State(), kModelStopped);
    EXPECT_EQ(side->log.Hooks().back(), "OnClose");
    EXPECT_EQ(side->host.AwaitCodes(
                  {kNotifyConnectionRestored, kNotifyConnectionLost}),
              "");
  }
}

TEST(CrossModelCallTest, WaitingCallsInsideCallbacksReturnAtOnce) {
  for (const Place place :
       {Place::kNotifyOnTheWorker, Place::kMessageOnADeliveringThread}) {
    for (const CycleCase& c : kCases) {
      SCOPED_TRACE(place == Place::kNotifyOnTheWorker ? "notify on the worker"
                                                      : "OnMessage");
      SCOPED_TRACE(c.name);
      RunCase(place, c);
    }
  }
}

}  // namespace
}  // namespace plugin_test
