#include "plugin/start_stop_machine.h"

#include <utility>

#include "mds/plugin_model.h"
#include "plugin/no_throw.h"
#include "plugin/restart_due.h"
#include "sysutils/own_thread_mark.h"
#include "sysutils/sleep.h"
#include "sysutils/status.h"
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

StartStopMachine::StartStopMachine()
    : accepting_(false),
      opened_(false),
      closing_(false),
      state_(kModelStopped),
      auto_restart_(false),
      restart_stamp_ms_(0),
      wake_(&Pool()) {}

StartStopMachine::~StartStopMachine() = default;

bool StartStopMachine::OnOwnThread() {
  return SysUtils::OwnThreadMark::OnMarkedThread();
}

int StartStopMachine::State() const {
  SysUtils::ScopedLock lock(&machine_lock_);
  return state_;
}

bool StartStopMachine::Opened() const {
  SysUtils::ScopedLock lock(&machine_lock_);
  return opened_;
}

bool StartStopMachine::AutoRestartArmedForTest() const {
  SysUtils::ScopedLock lock(&machine_lock_);
  return auto_restart_;
}

void StartStopMachine::SetRestartProbeForTest(std::function<void()> probe) {
  SysUtils::ScopedLock lock(&machine_lock_);
  restart_probe_ = std::move(probe);
}

// ---------------------------------------------------------------- open, close

bool StartStopMachine::Open() {
  // A close may hold life_lock_ while it waits for this very thread, or for a
  // thread that waits for this one.
  if (OnOwnThread()) return Opened();
  SysUtils::ScopedLock life(&life_lock_);
  if (Opened()) return true;
  if (!NoThrow([this] { return OnOpen(); })) return false;
  if (!Start()) {
    NoThrow([this] { return OnClose(); });  // a failed open leaves nothing
    return false;
  }
  SysUtils::ScopedLock lock(&machine_lock_);
  // A fresh open starts with nothing armed: only a StartModel starts.
  auto_restart_ = false;
  accepting_ = true;
  opened_ = true;
  return true;
}

bool StartStopMachine::Close() {
  // The worker cannot be ended from a thread it runs on or may wait for.
  if (OnOwnThread()) return false;
  SysUtils::ScopedLock life(&life_lock_);
  if (!Opened()) return true;
  Disarm(true);
  const bool ended = End();
  {
    SysUtils::ScopedLock lock(&machine_lock_);
    closing_ = false;
  }
  if (!ended || !NoThrow([this] { return OnClose(); })) return false;
  SysUtils::ScopedLock lock(&machine_lock_);
  opened_ = false;
  return true;
}

void StartStopMachine::Disarm(bool closing) {
  CMetadataMessageQueue discarded;
  {
    SysUtils::ScopedLock lock(&machine_lock_);
    accepting_ = false;
    closing_ = closing;
    discarded.swap(requests_);
    auto_restart_ = false;
  }
  for (CMetadataMessage& request : discarded) request.Complete();
}

void StartStopMachine::Shutdown() {
  Disarm(false);
  End();
}

// ---------------------------------------------------------------- requests

void StartStopMachine::ArmRestart(bool enabled) {
  SysUtils::ScopedLock lock(&machine_lock_);
  ArmRestartLocked(enabled);
  wake_.Signal();
}

void StartStopMachine::ArmRestartLocked(bool enabled) {
  if (enabled) restart_stamp_ms_ = SysUtils::MonotonicMs();
  auto_restart_ = enabled;
}

bool StartStopMachine::PostLocked(int32_t type, SysUtils::AprCond* done,
                                  Restart restart) {
  // A stop disarms even a model that takes no requests.
  if (restart == Restart::kDisarm) ArmRestartLocked(false);
  if (!accepting_) return false;
  requests_.Post(type, done);
  if (restart == Restart::kArm) ArmRestartLocked(true);
  wake_.Signal();
  return true;
}

bool StartStopMachine::Post(int32_t type, bool wait, Restart restart) {
  if (wait && !OnOwnThread()) {
    SysUtils::AprCond done;
    if (done.IsValid()) {
      {
        SysUtils::ScopedLock lock(&machine_lock_);
        if (!PostLocked(type, &done, restart)) return false;
      }
      return AwaitCompletion(&done);
    }
  }
  // Nobody waits: on the plug-in's own threads, or when no event could be
  // made.
  SysUtils::ScopedLock lock(&machine_lock_);
  PostLocked(type, nullptr, restart);
  return !wait;
}

bool StartStopMachine::AwaitCompletion(SysUtils::AprCond* done) {
  for (;;) {
    if (AwaitWhileRunning(done)) return true;
    SysUtils::ScopedLock lock(&machine_lock_);
    if (requests_.Withdraw(done)) return false;
    // Taken: the worker completes what it takes before it can end.
  }
}

// ---------------------------------------------------------------- restart

bool StartStopMachine::RestartArmedLocked() const {
  return auto_restart_ && accepting_ && state_ == kModelStopped;
}

bool StartStopMachine::RestartDueLocked(uint64_t now_ms) const {
  return RestartArmedLocked() && RestartDue(now_ms, restart_stamp_ms_);
}

void StartStopMachine::MaybeScheduleRestartLocked(uint64_t now_ms) {
  if (!RestartDueLocked(now_ms)) return;
  // The test seam costs one empty-function test per restart found due (at
  // most one per kRestartDelayMs), nothing per cycle.
  if (restart_probe_) restart_probe_();
  PostLocked(kMessageStart, nullptr, Restart::kArm);
}

int64_t StartStopMachine::IdleMsLocked(uint64_t now_ms) const {
  if (accepting_ && !requests_.empty()) return 0;
  if (!RestartArmedLocked()) return kUntilWoken;
  if (RestartDue(now_ms, restart_stamp_ms_)) return 0;
  // The stamp is no later than now: both are read under the lock.
  return static_cast<int64_t>(RestartDelayLeftMs(now_ms, restart_stamp_ms_) +
                              kRestartMarginMs);
}

// ---------------------------------------------------------------- worker

void StartStopMachine::Run() {
  int32_t command = 0;
  uint64_t next_cycle_ms = SysUtils::MonotonicMs();
  for (;;) {
    if (PollCommand(&command)) {
      if (command == kExitCommand) break;
      Reply(SysUtils::kRefused);
      continue;
    }
    uint64_t now_ms = 0;
    int64_t idle_ms = 0;
    {
      SysUtils::ScopedLock lock(&machine_lock_);
      now_ms = SysUtils::MonotonicMs();
      idle_ms = IdleMsLocked(now_ms);
    }
    // A cycle after a quiet spell runs at once, the next kCycleMs later;
    // posts wake the worker in between too, only a command cuts the spacing.
    if (idle_ms == 0 && now_ms < next_cycle_ms) {
      idle_ms = static_cast<int64_t>(next_cycle_ms - now_ms);
    }
    if (idle_ms != 0) {
      Doze(idle_ms);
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
  int previous = kModelStopped;
  bool closing = false;
  {
    SysUtils::ScopedLock lock(&machine_lock_);
    previous = state_;
    closing = closing_;
  }
  if (closing && previous != kModelStopped) {
    HandleStop();
    NotifyStateChange(previous, State());
  }
  Reply(SysUtils::kSuccess);
}

void StartStopMachine::Doze(int64_t timeout_ms) {
  // Without its event (APR could not make it) the worker polls once a cycle.
  if (!wake_.IsValid()) {
    SysUtils::SleepMs(kCycleMs);
  } else if (timeout_ms == kUntilWoken) {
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
    SysUtils::ScopedLock lock(&machine_lock_);
    previous = state_;
    taken = accepting_ && requests_.Take(&request);
  }
  if (taken) HandleRequest(&request);
  int current = kModelStopped;
  {
    SysUtils::ScopedLock lock(&machine_lock_);
    current = state_;
    MaybeScheduleRestartLocked(SysUtils::MonotonicMs());
  }
  NotifyStateChange(previous, current);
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
  {
    SysUtils::ScopedLock lock(&machine_lock_);
    if (state_ != kModelStopped) return;
    state_ = kModelStarting;
  }
  const bool started = NoThrow([this] { return OnStart(); });
  SysUtils::ScopedLock lock(&machine_lock_);
  state_ = started ? kModelRunning : kModelStopped;
}

void StartStopMachine::HandleStop() {
  if (State() == kModelStopped) return;
  NoThrow([this] { return OnStop(); });  // stopped whatever it says
  SysUtils::ScopedLock lock(&machine_lock_);
  state_ = kModelStopped;
}

void StartStopMachine::NotifyStateChange(int previous, int current) {
  if (previous == kModelStopped && current == kModelRunning) {
    SendStateCode(kNotifyConnectionRestored);
  } else if (previous == kModelRunning && current == kModelStopped) {
    SendStateCode(kNotifyConnectionLost);
  }
}
