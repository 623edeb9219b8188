#include "plugin/start_stop_machine.h"

#include "mds/plugin_model.h"
#include "plugin/no_throw.h"
#include "plugin/restart_due.h"
#include "sysutils/sleep.h"
#include "sysutils/tick_count.h"

namespace {

// Completes a taken request however its handling ends, so that a waiting
// poster is always released.
class CompletionGuard {
 public:
  explicit CompletionGuard(CMetadataMessage* request) : request_(request) {}
  ~CompletionGuard() { request_->Complete(); }
  CompletionGuard(const CompletionGuard&) = delete;
  CompletionGuard& operator=(const CompletionGuard&) = delete;

 private:
  CMetadataMessage* const request_;
};

}  // namespace

StartStopMachine::StartStopMachine(Owner* owner, SysUtils::AprPool* pool)
    : owner_(owner),
      accepting_(false),
      state_(kModelStopped),
      opened_(false),
      stop_on_exit_(false),
      auto_restart_(false),
      restart_stamp_(0),
      delivery_thread_(std::thread::id()),
      wake_(pool) {}

StartStopMachine::DeliveryScope::DeliveryScope(StartStopMachine* machine)
    : machine_(machine), previous_(machine->delivery_thread_.load()) {
  machine_->delivery_thread_.store(std::this_thread::get_id());
}

StartStopMachine::DeliveryScope::~DeliveryScope() {
  machine_->delivery_thread_.store(previous_);
}

bool StartStopMachine::OnOwnThread() const {
  return owner_->OnWorkerThread() ||
         delivery_thread_.load() == std::this_thread::get_id();
}

// ---------------------------------------------------------------- open, close

bool StartStopMachine::Open() {
  // Close may hold LifeLock while it waits for this very thread.
  if (OnOwnThread()) return opened_.load();
  SysUtils::ScopedLock life(&LifeLock);
  if (opened_.load()) return true;
  if (!owner_->OpenHook()) return false;
  if (!owner_->StartWorker()) {
    owner_->CloseHook();  // a failed open leaves nothing behind
    return false;
  }
  {
    // A fresh open starts with nothing armed: only a StartModel starts.
    SysUtils::ScopedLock lock(&QueueLock);
    auto_restart_.store(false);
    accepting_ = true;
  }
  opened_.store(true);
  return true;
}

bool StartStopMachine::Close() {
  // The worker cannot be ended from a thread it runs on or waits for.
  if (OnOwnThread()) return false;
  SysUtils::ScopedLock life(&LifeLock);
  if (!opened_.load()) return true;
  Disarm();
  stop_on_exit_.store(true);
  const bool ended = owner_->EndWorker();
  stop_on_exit_.store(false);
  if (!ended) return false;
  if (!owner_->CloseHook()) return false;
  opened_.store(false);
  return true;
}

void StartStopMachine::Disarm() {
  CMetadataMessageQueue discarded;
  {
    SysUtils::ScopedLock lock(&QueueLock);
    accepting_ = false;
    discarded.swap(requests_);
    auto_restart_.store(false);
  }
  for (CMetadataMessage& request : discarded) request.Complete();
}

void StartStopMachine::Shutdown() {
  Disarm();
  owner_->EndWorker();
}

// ---------------------------------------------------------------- requests

void StartStopMachine::SetAutoRestart(bool enabled) {
  // The stamp first: the worker never sees the restart armed with an old one.
  if (enabled) restart_stamp_.store(SysUtils::TickCountMs());
  auto_restart_.store(enabled);
  wake_.Signal();
}

void StartStopMachine::PostLocked(int32_t type, SysUtils::AprCond* done,
                                  bool arm) {
  requests_.Post(type, done);
  if (arm) SetAutoRestart(true);
  wake_.Signal();
}

bool StartStopMachine::Post(int32_t type, bool wait, bool arm) {
  if (wait && !OnOwnThread()) {
    SysUtils::AprCond done;
    if (done.IsValid()) {
      {
        SysUtils::ScopedLock lock(&QueueLock);
        if (!accepting_) return false;
        PostLocked(type, &done, arm);
      }
      return AwaitCompletion(&done);
    }
  }
  // Nobody waits: on the model's own threads, or when no event could be made.
  SysUtils::ScopedLock lock(&QueueLock);
  if (accepting_) PostLocked(type, nullptr, arm);
  return !wait;
}

bool StartStopMachine::AwaitCompletion(SysUtils::AprCond* done) {
  for (;;) {
    if (done->TimedWait(kWaitCheckMs)) return true;
    if (owner_->WorkerAlive()) continue;
    SysUtils::ScopedLock lock(&QueueLock);
    if (requests_.Withdraw(done)) return false;
    // Taken: the worker completes what it takes before it can end.
  }
}

// ---------------------------------------------------------------- worker

void StartStopMachine::Wake() { wake_.Signal(); }

void StartStopMachine::RunWorker() {
  int32_t command = 0;
  uint64_t next_cycle_ms = SysUtils::TickCountMs();
  for (;;) {
    if (owner_->TakeCommand(&command)) {
      if (command == kExitCommand) break;
      owner_->AnswerCommand(kRefused);
      continue;
    }
    const uint64_t now_ms = SysUtils::TickCountMs();
    if (!CycleDue(now_ms)) {
      SleepUntilWork(now_ms);
      continue;
    }
    // Signed: a cycle that is due already must not wait out a wrapped sum.
    const int64_t wait_ms = static_cast<int64_t>(next_cycle_ms - now_ms);
    if (wait_ms > 0) {
      // Posts wake the worker here too; only a command cuts the spacing.
      Doze(wait_ms);
      continue;
    }
    next_cycle_ms = now_ms + kCycleMs;
    // A cycle that fails (an allocation, say) is the worker's loss alone.
    NoThrow([this] {
      RunCycle();
      return true;
    });
  }
  // Close's stop runs here, so the host's closing thread sees no callback.
  const int previous = state_.load();
  if (stop_on_exit_.load() && previous != kModelStopped) {
    HandleStop();
    NotifyStateChange(previous, state_.load());
  }
  owner_->AnswerCommand(0);
}

bool StartStopMachine::CycleDue(uint64_t now_ms) {
  {
    SysUtils::ScopedLock lock(&QueueLock);
    if (accepting_ && !requests_.empty()) return true;
  }
  return auto_restart_.load() && state_.load() == kModelStopped &&
         RestartDue(now_ms, restart_stamp_.load());
}

void StartStopMachine::SleepUntilWork(uint64_t now_ms) {
  if (auto_restart_.load() && state_.load() == kModelStopped) {
    // Not due yet (CycleDue said so), so the remainder is at least the margin.
    const uint64_t elapsed_ms = now_ms - restart_stamp_.load();
    const uint64_t remaining_ms =
        elapsed_ms > kRestartDelayMs
            ? kRestartMarginMs
            : kRestartDelayMs + kRestartMarginMs - elapsed_ms;
    Doze(static_cast<int64_t>(remaining_ms));
    return;
  }
  Doze(-1);
}

void StartStopMachine::Doze(int64_t timeout_ms) {
  // Without its event (APR could not make it) the worker polls as it did.
  if (!wake_.IsValid()) {
    SysUtils::SleepMs(kCycleMs);
  } else if (timeout_ms < 0) {
    wake_.Wait();
  } else {
    wake_.TimedWait(timeout_ms);
  }
}

void StartStopMachine::RunCycle() {
  CMetadataMessage request;
  int previous = kModelStopped;
  bool taken = false;
  {
    SysUtils::ScopedLock lock(&QueueLock);
    previous = state_.load();
    taken = accepting_ && requests_.Take(&request);
  }
  if (taken) HandleRequest(&request);
  NotifyStateChange(previous, state_.load());
  if (auto_restart_.load() && state_.load() == kModelStopped &&
      RestartDue(SysUtils::TickCountMs(), restart_stamp_.load())) {
    Post(kMessageStart, false, true);
  }
}

void StartStopMachine::HandleRequest(CMetadataMessage* request) {
  CompletionGuard guard(request);
  switch (request->GetType()) {
    case kMessageStart:
      HandleStart();
      break;
    case kMessageStop:
      HandleStop();
      break;
    default:
      break;  // completed without effect
  }
}

void StartStopMachine::HandleStart() {
  if (state_.load() != kModelStopped) return;
  state_.store(kModelStarting);
  const bool started = owner_->StartHook();
  state_.store(started ? kModelRunning : kModelStopped);
}

void StartStopMachine::HandleStop() {
  if (state_.load() == kModelStopped) return;
  owner_->StopHook();  // the state becomes 0 whatever it says
  state_.store(kModelStopped);
}

void StartStopMachine::NotifyStateChange(int previous, int current) {
  if (previous == kModelStopped && current == kModelRunning) {
    owner_->SendStateCode(kNotifyConnectionRestored);
  } else if (previous == kModelRunning && current == kModelStopped) {
    owner_->SendStateCode(kNotifyConnectionLost);
  }
}
