/*
 * Drives a hosted model through opening, starting, stopping, closing and destruction, and checks
 * the return values, the hooks recorded in log_ and the codes received by host_. Open and close
 * act for the calling thread, while starts and stops are queued as requests that the model's
 * worker takes one per cycle; code 3601 reports a start and 3600 a stop. A test therefore waits
 * for a code, or posts a request of its own as a barrier, before it concludes that something did
 * not happen. The later tests hold the worker inside a hook or callback, or call the model from
 * its own threads, to fix interleavings that would otherwise be rare.
 */
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "plugin/delivery.h"
#include "plugin/metadata_model_base.h"
#include "plugin/tests/hosted_model_test.h"
#include "plugin/tests/test_model.h"
#include "plugin/tests/wait_until.h"
#include "properties/text_field.h"
#include "sysutils/status.h"

namespace plugin_test {
namespace {

using Hooks = std::vector<std::string>;
using CodeList = std::vector<int>;

// The model takes no action on this request type but still releases a poster waiting for it, so a
// waiting post of it works as a barrier that leaves state, hooks and codes alone.
constexpr int32_t kUnknownRequest = 42;
// The worker spaces its cycles by the kit's tick, which on Windows moves in
// steps of the system timer: each cycle may end that much early on a clock
// that reads to the millisecond.
#if defined(_WIN32)
constexpr int64_t kTickStepMs = 16;
#else
// Zero leaves the timing bound of SuccessiveRequestsAreHandledACycleApart at two full cycles less
// its fixed margin.
constexpr int64_t kTickStepMs = 0;
#endif

// Every 3601 is followed by its 3600, whatever the threads interleaved.
void ExpectRunsAndStopsAlternate(const CodeList& codes) {
  // Even positions must hold 3601 and odd ones 3600, so 3601, 3600, 3601 passes and 3601, 3601
  // fails at index 1. An empty list passes, and so does one that ends on 3601; a caller that needs
  // the last run to be stopped must check the length as well.
  for (size_t i = 0; i < codes.size(); ++i) {
    EXPECT_EQ(codes[i],
              i % 2 == 0 ? kNotifyConnectionRestored : kNotifyConnectionLost)
        << i;
  }
}

// Blocks the hook that calls Wait until Open is called.
class Gate {
 public:
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate covers spurious wake-ups and an Open that came first. Since open_ is never
    // reset, a hook that runs again after Open passes straight through.
    opened_.wait(lock, [this] { return open_; });
  }
  void Open() {
    // Setting the flag under the mutex keeps it from changing between a waiter's test of open_ and
    // its going to sleep, which would lose the notification.
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    opened_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

class ModelLifecycleTest : public HostedModelTest {
 protected:
  // Returns once the worker has finished every cycle before the one that
  // takes this request, so the notifications of those cycles have been sent.
  void Sync() {
    // The assertion returns from Sync only: the calling test records the failure but carries on
    // with its next line.
    ASSERT_TRUE(model_->PostRequestForTest(kUnknownRequest, true));
  }
};

TEST_F(ModelLifecycleTest, NewModelIsStoppedAndNotRunningAWorker) {
  EXPECT_EQ(State(), kModelStopped);
  EXPECT_FALSE(model_->IsRunning());
  EXPECT_TRUE(log_.Calls().empty());
}

TEST_F(ModelLifecycleTest, OpenTwiceOpensOnceAndStartsOneWorker) {
  EXPECT_TRUE(model_->OpenModel());
  EXPECT_TRUE(model_->IsRunning());
  EXPECT_TRUE(model_->OpenModel());
  EXPECT_EQ(log_.Hooks(), Hooks({"OnOpen"}));
  EXPECT_TRUE(model_->CloseModel());
  EXPECT_FALSE(model_->IsRunning());
  EXPECT_EQ(log_.Hooks(), Hooks({"OnOpen", "OnClose"}));
}

TEST_F(ModelLifecycleTest, CloseOfANeverOpenedModelIsTrueAndCallsNoHook) {
  EXPECT_TRUE(model_->CloseModel());
  EXPECT_TRUE(log_.Calls().empty());
}

// An open that fails in OnOpen leaves nothing to undo: the following close is true without calling
// OnClose, and the model can be opened again straight away.
TEST_F(ModelLifecycleTest, FailedOnOpenLeavesTheModelClosed) {
  log_.open_ok = false;
  EXPECT_FALSE(model_->OpenModel());
  EXPECT_FALSE(model_->IsRunning());
  EXPECT_TRUE(model_->CloseModel());
  EXPECT_EQ(log_.Hooks(), Hooks({"OnOpen"}));
  log_.open_ok = true;
  EXPECT_TRUE(model_->OpenModel());
  EXPECT_TRUE(model_->IsRunning());
}

// A failing OnClose separates two things that otherwise go together: the worker is gone, yet the
// model still counts as open. The final hook list shows that both closes reached OnClose and that
// a second OnOpen came only after the successful one.
TEST_F(ModelLifecycleTest, FailedOnCloseKeepsTheModelMarkedOpen) {
  ASSERT_TRUE(model_->OpenModel());
  log_.close_ok = false;
  EXPECT_FALSE(model_->CloseModel());
  EXPECT_FALSE(model_->IsRunning());  // the worker ended before OnClose
  EXPECT_TRUE(model_->OpenModel());   // still open: nothing is opened again
  EXPECT_EQ(log_.Count("OnOpen"), 1);
  // The close can be tried again; once OnClose succeeds the model opens anew.
  log_.close_ok = true;
  EXPECT_TRUE(model_->CloseModel());
  EXPECT_TRUE(model_->OpenModel());
  EXPECT_TRUE(model_->IsRunning());
  EXPECT_EQ(log_.Hooks(), Hooks({"OnOpen", "OnClose", "OnClose", "OnOpen"}));
}

TEST_F(ModelLifecycleTest, StartWithWaitWhenOnStartFails) {
  ASSERT_TRUE(model_->OpenModel());
  log_.start_ok = false;
  EXPECT_FALSE(model_->StartModel(true));
  EXPECT_EQ(State(), kModelStopped);
  // A failed start leaves the restart armed, because the worker is to retry it later; only one
  // OnStart is expected here because the test ends long before that.
  EXPECT_TRUE(model_->AutoRestartArmedForTest());
  char text[257];
  // Filling the buffer first means the string comparison can pass only if the call wrote its own
  // terminator.
  std::memset(text, 'x', sizeof(text));
  ASSERT_TRUE(model_->GetLastErrorText(text));
  EXPECT_STREQ(text, TestModel::kStartError);
  // Without this barrier the empty code list could merely mean that the worker had not sent
  // anything yet.
  Sync();
  EXPECT_EQ(host_.AwaitCodes({}), "");
  EXPECT_EQ(log_.Count("OnStart"), 1);
}

TEST_F(ModelLifecycleTest, StartWithWaitWhenRunningChangesNothing) {
  ASSERT_TRUE(model_->OpenModel());
  ASSERT_TRUE(model_->StartModel(true));
  EXPECT_EQ(State(), kModelRunning);
  // StartModel returning is not taken as proof that 3601 has arrived, so the code is awaited
  // before the second start is made.
  ASSERT_TRUE(host_.WaitForCodes(1, kDefaultWaitMs));
  EXPECT_TRUE(model_->StartModel(true));
  Sync();
  EXPECT_EQ(host_.AwaitCodes({kNotifyConnectionRestored}), "");
  EXPECT_EQ(log_.Count("OnStart"), 1);
}

TEST_F(ModelLifecycleTest, StopWithWaitSends3600AndDisarmsTheRestart) {
  ASSERT_TRUE(model_->OpenModel());
  ASSERT_TRUE(model_->StartModel(true));
  EXPECT_TRUE(model_->AutoRestartArmedForTest());
  EXPECT_TRUE(model_->StopModel(true));
  EXPECT_EQ(State(), kModelStopped);
  EXPECT_FALSE(model_->AutoRestartArmedForTest());
  EXPECT_EQ(
      host_.AwaitCodes({kNotifyConnectionRestored, kNotifyConnectionLost}), "");
  EXPECT_EQ(log_.Hooks(), Hooks({"OnOpen", "OnStart", "OnStop"}));
}

TEST_F(ModelLifecycleTest, StopWithWaitOnAStoppedModelIsTrueWithoutCode) {
  ASSERT_TRUE(model_->OpenModel());
  EXPECT_TRUE(model_->StopModel(true));
  // The stop had nothing to do, so there is no code to wait for; a further request shows that its
  // cycle is over.
  Sync();
  EXPECT_EQ(host_.AwaitCodes({}), "");
  EXPECT_EQ(log_.Count("OnStop"), 0);
}

TEST_F(ModelLifecycleTest, StateChangesRunOnTheWorkerThread) {
  ASSERT_TRUE(model_->OpenModel());
  ASSERT_TRUE(model_->StartModel(true));
  ASSERT_TRUE(model_->StopModel(true));
  // Both codes must be in before the lists are read, or the loops below could pass without having
  // looked at the 3600 callback.
  ASSERT_TRUE(host_.WaitForCodes(2, kDefaultWaitMs));
  for (const HookCall& call : log_.Calls()) {
    if (call.hook == "OnOpen") {
      EXPECT_EQ(call.thread, std::this_thread::get_id());
    } else {
      // This covers OnStart and OnStop; the model is still open at this point, so no OnClose is in
      // the log.
      EXPECT_NE(call.thread, std::this_thread::get_id()) << call.hook;
    }
  }
  for (const NotifyCall& call : host_.Notifications()) {
    EXPECT_NE(call.thread, std::this_thread::get_id());
    EXPECT_EQ(call.model_id, TestModel::kModelId);
  }
}

TEST_F(ModelLifecycleTest, CloseWhileRunningStopsEndsTheWorkerAndCloses) {
  ASSERT_TRUE(model_->OpenModel());
  ASSERT_TRUE(model_->StartModel(true));
  EXPECT_TRUE(model_->CloseModel());
  EXPECT_FALSE(model_->IsRunning());
  EXPECT_EQ(State(), kModelStopped);
  EXPECT_EQ(
      host_.AwaitCodes({kNotifyConnectionRestored, kNotifyConnectionLost}), "");
  EXPECT_EQ(log_.Hooks(), Hooks({"OnOpen", "OnStart", "OnStop", "OnClose"}));
}

TEST_F(ModelLifecycleTest, ReopenAfterCloseRunsANewWorker) {
  ASSERT_TRUE(model_->OpenModel());
  ASSERT_TRUE(model_->CloseModel());
  ASSERT_TRUE(model_->OpenModel());
  EXPECT_TRUE(model_->IsRunning());
  EXPECT_TRUE(model_->StartModel(true));
  EXPECT_EQ(log_.Hooks(), Hooks({"OnOpen", "OnClose", "OnOpen", "OnStart"}));
}

TEST_F(ModelLifecycleTest, OtherCommandsAreAnsweredMinusOneAndTheWorkerGoesOn) {
  ASSERT_TRUE(model_->OpenModel());
  for (int32_t command : {1, 5, -3}) {
    // The odd starting value shows that the reply was really written. SendCommand is true because
    // the worker answered, even though the answer itself is a refusal.
    int32_t reply = 12345;
    EXPECT_TRUE(model_->SendCommand(command, &reply)) << command;
    EXPECT_EQ(reply, SysUtils::kRefused) << command;
    EXPECT_TRUE(model_->IsRunning()) << command;
  }
  EXPECT_TRUE(model_->StartModel(true));
}

TEST_F(ModelLifecycleTest, RequestsAreHandledInPostingOrderOnePerCycle) {
  // Queued within one cycle; handled together they would change nothing that
  // a cycle could see, so every code proves a cycle of its own.
  ASSERT_TRUE(model_->OpenModel());
  // Starting right after a served request puts the three posts into the worker's pause, so they
  // are queued together. Taken one by one they give 3601, 3600, 3601; merged into their final
  // effect they would give a single 3601.
  Sync();
  EXPECT_TRUE(model_->StartModel(false));
  EXPECT_TRUE(model_->StopModel(false));
  EXPECT_TRUE(model_->StartModel(false));
  EXPECT_EQ(host_.AwaitCodes({kNotifyConnectionRestored, kNotifyConnectionLost,
                              kNotifyConnectionRestored}),
            "");
  EXPECT_EQ(log_.Hooks(), Hooks({"OnOpen", "OnStart", "OnStop", "OnStart"}));
}

TEST_F(ModelLifecycleTest, SuccessiveRequestsAreHandledACycleApart) {
  // A worker woken by each post still keeps its requests a cycle apart.
  ASSERT_TRUE(model_->OpenModel());
  // Aligns the measurement with the cycle: the clock starts just after one request was served, so
  // each of the two timed requests has to wait for a cycle of its own.
  Sync();
  const auto start = std::chrono::steady_clock::now();
  Sync();
  Sync();
  // Two requests must take at least two cycles, less the tick error of each and 10 ms in all. If a
  // cycle were 100 ms, the bound would be 190 ms, or 2 * (100 - 16) - 10 = 158 ms on Windows.
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  // Less the wake-up of the first Sync's poster, which the clock saw late.
  EXPECT_GE(elapsed.count(),
            2 * (int64_t{TestModel::kCycleMs} - kTickStepMs) - 10);
}

TEST_F(ModelLifecycleTest, WaitingPosterOfAnUnknownRequestIsReleased) {
  ASSERT_TRUE(model_->OpenModel());
  for (int32_t type : {kUnknownRequest, 0, -1}) {
    EXPECT_TRUE(model_->PostRequestForTest(type, true)) << type;
  }
  EXPECT_EQ(State(), kModelStopped);
  EXPECT_EQ(log_.Hooks(), Hooks({"OnOpen"}));
}

TEST_F(ModelLifecycleTest, RequestsOnAModelThatIsNotOpenLeaveNothingBehind) {
  EXPECT_FALSE(model_->StartModel(true));
  EXPECT_FALSE(model_->AutoRestartArmedForTest());
  EXPECT_FALSE(model_->StopModel(true));
  EXPECT_FALSE(model_->PostRequestForTest(kUnknownRequest, true));
  // Without waiting, the call is true even on a closed model, so that result says nothing about a
  // start taking place. It must neither arm the restart nor leave a request for the worker of a
  // later open.
  EXPECT_TRUE(model_->StartModel(false));
  EXPECT_FALSE(model_->AutoRestartArmedForTest());
  // OpenModel never starts a model by itself.
  ASSERT_TRUE(model_->OpenModel());
  // A leftover start would be ahead of the first barrier in the queue, and the second barrier
  // waits until the notifications of its cycle are out.
  Sync();
  Sync();
  EXPECT_EQ(log_.Hooks(), Hooks({"OnOpen"}));
  EXPECT_EQ(host_.AwaitCodes({}), "");
}

TEST_F(ModelLifecycleTest, CloseLeavesNothingQueuedAndNothingArmed) {
  ASSERT_TRUE(model_->OpenModel());
  log_.start_ok = false;
  ASSERT_FALSE(model_->StartModel(true));
  ASSERT_TRUE(model_->AutoRestartArmedForTest());  // the failed start's retry
  // From here on a start would succeed, so if the queued request or the armed retry outlived the
  // close, a start could show up as a second OnStart and a 3601.
  log_.start_ok = true;
  Sync();  // the worker has just begun its sleep: the next start stays queued
  ASSERT_TRUE(model_->StartModel(false));
  ASSERT_TRUE(model_->CloseModel());
  EXPECT_FALSE(model_->AutoRestartArmedForTest());
  ASSERT_TRUE(model_->OpenModel());
  Sync();
  Sync();
  EXPECT_EQ(log_.Hooks(), Hooks({"OnOpen", "OnStart", "OnClose", "OnOpen"}));
  EXPECT_EQ(State(), kModelStopped);
  EXPECT_EQ(host_.AwaitCodes({}), "");
}

TEST_F(ModelLifecycleTest, WaitingPosterIsReleasedWhenTheWorkerEndsFirst) {
  Gate gate;
  // The action refers to a local, while the model belongs to the fixture and outlives the test
  // body. The worker must be finished with the gate before the test returns.
  log_.SetStartAction([&] { gate.Wait(); });
  ASSERT_TRUE(model_->OpenModel());
  ASSERT_TRUE(model_->StartModel(false));
  // The log counts the hook before the action blocks in it, so a count of 1 means the worker is
  // inside OnStart and cannot take another request.
  ASSERT_TRUE(WaitUntil([&] { return log_.Count("OnStart") == 1; }));
  // The worker is held inside OnStart: a stop is queued behind it, and the
  // exit command reaches the worker before it can take the stop.
  std::atomic<int> stop_result{-1};
  std::thread poster([&] { stop_result = model_->StopModel(true) ? 1 : 0; });
  std::atomic<bool> exit_sent{false};
  std::thread closer([&] {
    exit_sent = model_->SendCommand(TestModel::kExitCommand, nullptr);
  });
  // Neither thread can signal that it is blocked inside its call, so this pause gives both the
  // stop and the exit command time to be posted while the worker is held.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  gate.Open();
  closer.join();
  poster.join();
  EXPECT_TRUE(exit_sent);
  // The value -1 would mean the poster never finished and 1 that the stop was carried out. Here 0
  // shows that a worker which ends releases a waiting poster with false, and OnStop is never
  // called.
  EXPECT_EQ(stop_result, 0);
  EXPECT_FALSE(model_->IsRunning());
  EXPECT_EQ(log_.Count("OnStop"), 0);
}

TEST_F(ModelLifecycleTest, CloseUnderTheHostsOwnLockRunsNoCallbackOnItsThread) {
  // A host holds its own non-recursive lock around CloseModel and takes it
  // in its notify callback. The worker is held in the 3600 callback of a
  // stop; a start is queued and another command occupies the mailbox, so the
  // exit command arrives only after the worker could have taken the start.
  std::mutex host_lock;
  Gate gate;
  std::atomic<bool> held{false};
  host_.SetNotifyAction([&](const NotifyCall& call) {
    // Only the first 3600 is parked, and it returns without touching host_lock, because the closer
    // must be able to take that lock meanwhile. Any later callback does take it, so one made while
    // CloseModel runs under the lock would block and expose itself.
    if (call.code == kNotifyConnectionLost && !held.exchange(true)) {
      gate.Wait();
      return;
    }
    std::lock_guard<std::mutex> lock(host_lock);
  });
  ASSERT_TRUE(model_->OpenModel());
  ASSERT_TRUE(model_->StartModel(true));
  ASSERT_TRUE(model_->StopModel(false));
  ASSERT_TRUE(WaitUntil([&] { return held.load(); }));
  ASSERT_TRUE(model_->StartModel(false));
  std::atomic<int32_t> reply{0};
  std::thread commander([&] {
    int32_t value = 0;
    if (model_->SendCommand(5, &value)) reply = value;
  });
  // Command 5 needs time to occupy the mailbox before the closer starts; the second pause below
  // then lets CloseModel get under way, holding the host's lock, before the worker is let go.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::atomic<int> closed{-1};
  std::thread::id closing_thread;
  std::thread closer([&] {
    closing_thread = std::this_thread::get_id();
    std::lock_guard<std::mutex> lock(host_lock);
    closed = model_->CloseModel() ? 1 : 0;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  gate.Open();
  commander.join();
  // Polling with a time limit turns a deadlock into a failure with a message, where a bare join
  // would wait forever.
  ASSERT_TRUE(WaitUntil([&] { return closed.load() >= 0; }))
      << "CloseModel deadlocked with the host's lock";
  closer.join();
  EXPECT_EQ(reply, SysUtils::kRefused);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(State(), kModelStopped);
  EXPECT_FALSE(model_->IsRunning());
  // The start queued before the close went with it.
  EXPECT_EQ(log_.Hooks(), Hooks({"OnOpen", "OnStart", "OnStop", "OnClose"}));
  EXPECT_EQ(
      host_.AwaitCodes({kNotifyConnectionRestored, kNotifyConnectionLost}), "");
  for (const HookCall& call : log_.Calls()) {
    // Only the two hooks that change the running state are checked against the closing thread;
    // OnOpen and OnClose carry no such demand in this test.
    if (call.hook == "OnStart" || call.hook == "OnStop") {
      EXPECT_NE(call.thread, closing_thread) << call.hook;
    }
  }
  for (const NotifyCall& call : host_.Notifications()) {
    EXPECT_NE(call.thread, closing_thread) << call.code;
  }
}

TEST_F(ModelLifecycleTest, CloseOfARunningModelStopsItOnTheWorker) {
  ASSERT_TRUE(model_->OpenModel());
  ASSERT_TRUE(model_->StartModel(true));
  ASSERT_TRUE(host_.WaitForCodes(1, kDefaultWaitMs));
  EXPECT_TRUE(model_->CloseModel());
  ASSERT_EQ(
      host_.AwaitCodes({kNotifyConnectionRestored, kNotifyConnectionLost}), "");
  // Index 1 is the 3600 sent during the close. It exists because the check above ends the test
  // unless exactly two codes arrived.
  EXPECT_NE(host_.Notifications()[1].thread, std::this_thread::get_id());
  for (const HookCall& call : log_.Calls()) {
    if (call.hook == "OnStop") {
      EXPECT_NE(call.thread, std::this_thread::get_id());
    }
  }
}

// CloseModel from the model's own threads is refused and changes nothing;
// the model keeps running until the host stops it.
TEST_F(ModelLifecycleTest, CloseFromAnOwnThreadIsRefusedAndChangesNothing) {
  const struct {
    const char* name;
    bool from_notify;  // else from OnMessage on a delivering thread
  } kPlaces[] = {{"notify callback on the worker", true},
                 {"OnMessage on the receiver", false}};
  for (const auto& place : kPlaces) {
    SCOPED_TRACE(place.name);
    // Each case gets a fresh trio. The model is declared last of the three, so it is destroyed
    // before the log and the host it reports to.
    HookLog log;
    FakeHost host;
    TestModel model(&log);
    host.Attach(&model);
    std::atomic<int> close_result{-1};
    const auto try_close = [&] { close_result = model.CloseModel() ? 1 : 0; };
    if (place.from_notify) {
      host.SetNotifyAction([&](const NotifyCall& call) {
        if (call.code == kNotifyConnectionRestored) try_close();
      });
    } else {
      log.SetMessageAction([&](const std::string&) { try_close(); });
    }
    ASSERT_TRUE(model.OpenModel());
    ASSERT_TRUE(model.StartModel(true));
    if (!place.from_notify) {
      std::thread receiver([&] { DeliverMessage("plate", 5, &model); });
      receiver.join();
    }
    // In the callback case the start may return before the 3601 callback has tried its close, so
    // the result is awaited; -1 stands for not tried yet.
    ASSERT_TRUE(WaitUntil([&] { return close_result.load() >= 0; }));
    EXPECT_EQ(close_result, 0);
    ASSERT_TRUE(
        model.PostRequestForTest(kUnknownRequest, true));  // one more cycle
    int state = -1;
    model.GetModelState(&state);
    EXPECT_EQ(state, kModelRunning);
    EXPECT_TRUE(model.IsRunning());
    EXPECT_TRUE(model.AutoRestartArmedForTest());
    EXPECT_EQ(host.AwaitCodes({kNotifyConnectionRestored}), "");
    // The call refused a moment ago succeeds from this thread, which is not one of the model's
    // own, and stops the running model on the way.
    EXPECT_TRUE(model.CloseModel());
    EXPECT_EQ(log.Count("OnStop"), 1);
    EXPECT_EQ(log.Hooks().back(), "OnClose");
  }
}

// Open, close, start and stop from many host threads at once: every result
// is one the state allows, and never two workers or two opens at a time.
TEST_F(ModelLifecycleTest, LifecycleCallsFromEightThreadsStayConsistent) {
  std::atomic<int> open_failures{0};
  std::atomic<int> close_failures{0};
  std::atomic<int> workers{0};
  std::atomic<int> most_workers{0};
  log_.SetStartAction([&] {
    // OnStart runs on the worker: it counts how many run it at once.
    const int now = ++workers;
    // Raises the maximum without a lock. With 1 stored and now at 2, the exchange writes 2; if
    // another thread has stored 3 first, the exchange fails, reloads seen as 3 and the loop ends.
    int seen = most_workers.load();
    while (now > seen && !most_workers.compare_exchange_weak(seen, now)) {
    }
    // Staying in the hook for a moment gives a second worker, if there were one, a chance to
    // overlap and be counted.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    --workers;
  });
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 12; ++i) {
        // The thread number shifts the sequence, so that at the same step different threads make
        // different calls. Twelve steps are three rounds of the four calls, which gives 24 opens
        // and 24 closes over the eight threads.
        switch ((i + t) % 4) {
          case 0:
            if (!model_->OpenModel()) ++open_failures;
            break;
          case 1:
            // The result is ignored here and for the stop, since another thread may have closed
            // the model and false is then a proper answer. Opening an open model or closing a
            // closed one must be true, however, so those failures are counted.
            model_->StartModel(i % 3 == 0);
            break;
          case 2:
            model_->StopModel(i % 2 == 0);
            break;
          default:
            if (!model_->CloseModel()) ++close_failures;
            break;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(open_failures, 0);
  EXPECT_EQ(close_failures, 0);
  EXPECT_LE(most_workers, 1);
  // Opens and closes alternate: one worker at a time.
  int open = 0;
  // The variable may only move between 0 and 1: two opens in a row would reach 2, and a close
  // without an open would reach -1.
  for (const std::string& hook : log_.Hooks()) {
    if (hook == "OnOpen") {
      EXPECT_EQ(++open, 1);
    } else if (hook == "OnClose") {
      EXPECT_EQ(--open, 0);
    }
  }
  // Whatever call came last, this brings the model to a known end, so the state and the codes can
  // no longer change while they are read.
  EXPECT_TRUE(model_->CloseModel());
  EXPECT_FALSE(model_->IsRunning());
  EXPECT_EQ(State(), kModelStopped);
  const CodeList codes = host_.Codes();
  ExpectRunsAndStopsAlternate(codes);
}

TEST_F(ModelLifecycleTest, QueuedRequestsAreDiscardedAtDestruction) {
  // The model was never opened, so there is no worker to take these; destroying it must not run
  // them or call OnClose.
  model_->StartModel(false);
  model_->StopModel(false);
  model_->StartModel(false);
  model_.reset();
  EXPECT_TRUE(log_.Calls().empty());
  EXPECT_EQ(host_.AwaitCodes({}), "");
}

TEST_F(ModelLifecycleTest, DestroyingAnOpenRunningModelClosesItFirst) {
  ASSERT_TRUE(model_->OpenModel());
  ASSERT_TRUE(model_->StartModel(true));
  model_.reset();
  EXPECT_EQ(log_.Hooks(), Hooks({"OnOpen", "OnStart", "OnStop", "OnClose"}));
  EXPECT_EQ(
      host_.AwaitCodes({kNotifyConnectionRestored, kNotifyConnectionLost}), "");
}

TEST_F(ModelLifecycleTest, DestructionEndsTheWorkerBeforeAnyPartIsDestroyed) {
  // The worker is inside OnStart when the destruction begins on another
  // thread: every hook and code it still has to give comes before the
  // concrete model's destructor runs.
  Gate gate;
  log_.SetStartAction([&] { gate.Wait(); });
  std::atomic<int> late_codes{0};
  host_.SetNotifyAction([&](const NotifyCall&) {
    // A code sent after the concrete destructor has begun would be counted here, while the hooks
    // carry the same mark in their log entries.
    if (log_.destruction_begun) ++late_codes;
  });
  ASSERT_TRUE(model_->OpenModel());
  ASSERT_TRUE(model_->StartModel(false));
  ASSERT_TRUE(WaitUntil([&] { return log_.Count("OnStart") == 1; }));
  std::thread destroyer([&] { model_.reset(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // The worker is still held in OnStart, so the destroyer must still be waiting for it. Had the
  // concrete destructor started already, the hooks to come would find a model partly taken down.
  EXPECT_FALSE(log_.destruction_begun);
  gate.Open();
  destroyer.join();
  EXPECT_TRUE(log_.destruction_begun);
  EXPECT_EQ(log_.Hooks(), Hooks({"OnOpen", "OnStart", "OnStop", "OnClose"}));
  for (const HookCall& call : log_.Calls()) {
    EXPECT_FALSE(call.after_destruction_began) << call.hook;
  }
  EXPECT_EQ(
      host_.AwaitCodes({kNotifyConnectionRestored, kNotifyConnectionLost}), "");
  EXPECT_EQ(late_codes, 0);
}

TEST_F(ModelLifecycleTest, StopAndCloseFromInsideTheNotifyCallbackOnTheWorker) {
  std::atomic<bool> acted{false};
  std::atomic<bool> own_thread{false};
  // Both results start as true, so the false expected below must have come from the calls inside
  // the callback.
  std::atomic<bool> stop_result{true};
  std::atomic<bool> close_result{true};
  host_.SetNotifyAction([&](const NotifyCall& call) {
    // The exchange lets only the first 3601 act, so the callback for the resulting 3600 returns at
    // once.
    if (call.code != kNotifyConnectionRestored || acted.exchange(true)) return;
    own_thread = model_->OnOwnThread();
    stop_result = model_->StopModel(true);
    close_result = model_->CloseModel();
  });
  ASSERT_TRUE(model_->OpenModel());
  ASSERT_TRUE(model_->StartModel(false));
  ASSERT_TRUE(host_.WaitForCodes(2, kDefaultWaitMs));
  EXPECT_TRUE(own_thread);
  // The worker cannot wait for itself, so the waiting stop returns false; its request is queued
  // all the same, as the 3600 that follows shows. The close, by contrast, is refused and leaves
  // nothing behind, and so it has to be repeated from the test thread.
  EXPECT_FALSE(stop_result);
  EXPECT_FALSE(close_result);
  EXPECT_EQ(
      host_.AwaitCodes({kNotifyConnectionRestored, kNotifyConnectionLost}), "");
  EXPECT_FALSE(model_->OnOwnThread());
  EXPECT_TRUE(model_->CloseModel());
  EXPECT_FALSE(model_->IsRunning());
  EXPECT_EQ(log_.Hooks(), Hooks({"OnOpen", "OnStart", "OnStop", "OnClose"}));
}

TEST_F(ModelLifecycleTest, CloseFromInsideTheStopCodeOfCloseModelItself) {
  std::atomic<int> nested_close{-1};
  host_.SetNotifyAction([&](const NotifyCall& call) {
    // This runs on the worker while the outer CloseModel is waiting for it. The nested call has to
    // return false at once, since waiting there would block both closes.
    if (call.code == kNotifyConnectionLost) nested_close = model_->CloseModel();
  });
  ASSERT_TRUE(model_->OpenModel());
  ASSERT_TRUE(model_->StartModel(true));
  EXPECT_TRUE(model_->CloseModel());
  EXPECT_EQ(nested_close, 0);
  EXPECT_FALSE(model_->IsRunning());
}

TEST_F(ModelLifecycleTest, StopAndCloseFromInsideOnMessageOnTheReceiver) {
  std::atomic<bool> own_thread{false};
  std::atomic<bool> stop_result{true};
  std::atomic<bool> close_result{true};
  log_.SetMessageAction([&](const std::string&) {
    own_thread = model_->OnOwnThread();
    stop_result = model_->StopModel(true);
    close_result = model_->CloseModel();
  });
  ASSERT_TRUE(model_->OpenModel());
  ASSERT_TRUE(model_->StartModel(true));
  // The delivering thread counts as the model's own while OnMessage runs, so the outcome matches
  // the one on the worker: stop queued but not waited for, close refused.
  std::thread receiver([&] { DeliverMessage("plate", 5, model_.get()); });
  receiver.join();
  EXPECT_TRUE(own_thread);
  EXPECT_FALSE(stop_result);
  EXPECT_FALSE(close_result);
  EXPECT_EQ(
      host_.AwaitCodes({kNotifyConnectionRestored, kNotifyConnectionLost}), "");
  EXPECT_TRUE(model_->CloseModel());
  EXPECT_FALSE(model_->IsRunning());
}

TEST_F(ModelLifecycleTest, DeliveryMarksItsThreadOnlyForTheCall) {
  std::atomic<bool> inside{false};
  log_.SetMessageAction(
      [&](const std::string&) { inside = model_->OnOwnThread(); });
  // The same thread is asked before, during and after the delivery. Were the mark to stay set
  // afterwards, the waiting start at the end would be refused on this thread.
  EXPECT_FALSE(model_->OnOwnThread());
  DeliverMessage("text", 4, model_.get());
  EXPECT_TRUE(inside);
  EXPECT_FALSE(model_->OnOwnThread());
  ASSERT_TRUE(model_->OpenModel());
  EXPECT_TRUE(model_->StartModel(true));  // this thread may wait again
}

TEST_F(ModelLifecycleTest, LastErrorTextIsCutAndNeverCleared) {
  // Of 300 characters 256 are kept, and the terminator goes to index 256, so a caller's buffer
  // needs 257 bytes.
  model_->SetLastErrorText(std::string(300, 'e'));
  char text[257];
  std::memset(text, 'x', sizeof(text));
  ASSERT_TRUE(model_->GetLastErrorText(text));
  EXPECT_EQ(std::string(text), std::string(256, 'e'));
  EXPECT_EQ(text[256], '\0');
  ASSERT_TRUE(model_->OpenModel());
  ASSERT_TRUE(model_->StartModel(true));
  ASSERT_TRUE(model_->StopModel(true));
  // A successful start and stop in between must leave the old text readable; it is therefore no
  // sign that the latest call failed.
  ASSERT_TRUE(model_->GetLastErrorText(text));
  EXPECT_EQ(std::string(text), std::string(256, 'e'));
}

TEST_F(ModelLifecycleTest, ModelIdAndFlagAreStoredAndTheIdReachesCallbacks) {
  int64_t id = 0;
  ASSERT_TRUE(model_->GetModelId(&id));
  EXPECT_EQ(id, TestModel::kModelId);
  // Set before the start, so that the 3601 callback carries the new id rather than the one the
  // model was built with.
  ASSERT_TRUE(model_->SetModelId(-77));
  ASSERT_TRUE(model_->GetModelId(&id));
  EXPECT_EQ(id, -77);
  bool flag = true;
  ASSERT_TRUE(model_->GetModelFlag(&flag));
  EXPECT_FALSE(flag);
  ASSERT_TRUE(model_->SetModelFlag(true));
  ASSERT_TRUE(model_->GetModelFlag(&flag));
  EXPECT_TRUE(flag);
  ASSERT_TRUE(model_->OpenModel());
  ASSERT_TRUE(model_->StartModel(true));
  ASSERT_TRUE(host_.WaitForCodes(1, kDefaultWaitMs));
  EXPECT_EQ(host_.Notifications()[0].model_id, -77);
}

TEST_F(ModelLifecycleTest, NullCallbackSwitchesNotificationsOff) {
  ASSERT_TRUE(model_->SetNotifyCallback(nullptr, &host_));
  ASSERT_TRUE(model_->OpenModel());
  ASSERT_TRUE(model_->StartModel(true));
  Sync();
  EXPECT_EQ(host_.AwaitCodes({}), "");
  host_.Attach(model_.get());
  ASSERT_TRUE(model_->StopModel(true));
  // The 3601 of the silent start is not sent afterwards: once the callback is back, only the code
  // of the next change arrives.
  EXPECT_EQ(host_.AwaitCodes({kNotifyConnectionLost}), "");
}

TEST_F(ModelLifecycleTest, ConcurrentHostCallsKeepTheStateCodesAlternating) {
  ASSERT_TRUE(model_->OpenModel());
  testing::internal::CaptureStdout();  // the channel diagnostics
  std::atomic<bool> done{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 20; ++i) {
        // Threads 0 and 2 start on even steps and wait on steps 0, 4, 8 and so on; thread 1 starts
        // on odd steps, so its starts never wait. This mixes waiting and non-waiting posts in the
        // queue.
        if ((i + t) % 2 == 0) {
          model_->StartModel(i % 4 == 0);
        } else {
          model_->StopModel(i % 3 == 0);
        }
        int state = 0;
        model_->GetModelState(&state);
      }
    });
  }
  threads.emplace_back([&] {
    int64_t channel = 1;
    while (!done) {
      // Uses a new channel number each round and delivers a message too, so channel changes and
      // OnMessage overlap with the state changes of the other three threads.
      model_->AddChannel(TestModel::kModelId, channel, kTypeA);
      int count = 0;
      model_->GetChannelSettingCount(channel, &count);
      model_->RemoveChannel(TestModel::kModelId, channel);
      DeliverMessage("plate", 5, model_.get());
      ++channel;
    }
  });
  // The channel thread is the last element and runs until done is set, so the three callers are
  // joined first; setting done earlier would end the overlap too soon.
  for (int t = 0; t < 3; ++t) threads[static_cast<size_t>(t)].join();
  done = true;
  threads.back().join();
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(model_->CloseModel());
  EXPECT_EQ(State(), kModelStopped);
  const CodeList codes = host_.Codes();
  ExpectRunsAndStopsAlternate(codes);
  // The close ends any run still going with its 3600, so every 3601 has its partner: 3601, 3600,
  // 3601, 3600 has length 4, whereas a run left without its stop code would make the length odd.
  EXPECT_EQ(codes.size() % 2, 0u);
}

}  // namespace
}  // namespace plugin_test
