// DESIGN
// The model's start/stop machine: the part of the model base that is its
// worker thread. It opens and closes the model, runs the request queue,
// keeps the state, sends the state codes, restarts automatically and keeps
// the rule of the plug-in's own threads, driving the model through the four
// connection hooks and SendStateCode.
// - Threads: host threads post requests, open and close; the worker alone
//   runs OnStart and OnStop and writes state_.
// - Locks: every field below sits under machine_lock_, held only for a few
//   reads and writes, never while a hook or a callback runs; life_lock_
//   serialises Open and Close and is never taken on an own thread.
// - Time: every interval is read from the 64-bit MonotonicMs.
#ifndef PLUGIN_START_STOP_MACHINE_H_
#define PLUGIN_START_STOP_MACHINE_H_

#include <cstdint>
#include <functional>

#include "plugin/metadata_message_queue.h"
#include "sysutils/apr_cond.h"
#include "sysutils/apr_thread_worker.h"
#include "sysutils/critical_section.h"
#include "sysutils/thread_annotations.h"
#include "tunables/tunables.h"

class StartStopMachine : public SysUtils::AprThreadWorker {
 public:
  // One cycle of the worker loop.
  static constexpr uint64_t kCycleMs = Tunables::kWorkerCycleMs;

  // What a request does to the automatic restart, in its post's section.
  enum class Restart { kKeep, kArm, kDisarm };

  StartStopMachine();
  StartStopMachine(const StartStopMachine&) = delete;
  StartStopMachine& operator=(const StartStopMachine&) = delete;
  ~StartStopMachine() override;

  // True on any of the plug-in's own threads: any model's worker and
  // receiver, and a thread while it delivers to any model
  // (SysUtils::OwnThreadMark). Not only this model's: two models' threads
  // that waited for each other would never return, so an own thread never
  // waits for a worker and may not open, close or release a model.
  static bool OnOwnThread();
  int State() const;

  // Test seams.
  // Queues a request without touching the restart; see Post.
  bool PostRequestForTest(int32_t type, bool wait) {
    return Post(type, wait, Restart::kKeep);
  }
  bool AutoRestartArmedForTest() const;
  // Runs on the worker, under machine_lock_, when a restart is found due and
  // before it is posted; unset, it costs a test per restart found due.
  void SetRestartProbeForTest(std::function<void()> probe);

 protected:
  // Any host thread. On an own thread: whether the model is open, nothing
  // else (an open may wait for a close in progress).
  bool Open();
  // Any host thread; false at once on an own thread, with nothing changed.
  // It stops accepting, discards the queue (releasing its waiters), disarms
  // and sends kExitCommand: the worker stops a running model itself (OnStop,
  // 3600) before it replies, so every callback comes from the plug-in's own
  // threads. Then OnClose.
  bool Close();
  // Queues a request. Without wait: true. With wait: true when the worker
  // completed it; false at once (nothing queued) when the model is not
  // accepting requests; false on an own thread, any model's (the request is
  // queued without a wait); false when the worker ended before taking it
  // (the request is withdrawn).
  bool Post(int32_t type, bool wait, Restart restart);
  // Arms (with a fresh stamp) or disarms the automatic restart.
  void ArmRestart(bool enabled);
  // For a model under destruction whose close was refused or failed: no
  // more requests, the worker told to end without running a hook, and
  // joined.
  void Shutdown();

  // The hooks the machine drives; a throw counts as false. OnOpen and
  // OnClose run on the host thread that opens or closes, OnStart and OnStop
  // on the worker.
  virtual bool OnOpen() = 0;
  virtual bool OnClose() = 0;
  virtual bool OnStart() = 0;
  virtual bool OnStop() = 0;
  // 3600 and 3601, on the worker, never under a lock.
  virtual void SendStateCode(int code) = 0;

 private:
  static constexpr uint64_t kRestartMarginMs = Tunables::kRestartMarginMs;
  // A doze without end.
  static constexpr int64_t kUntilWoken = -1;

  // The mailbox (the AprThreadWorker base) is looked at before every cycle.
  // It carries commands: kExitCommand ends the loop, any other is answered
  // kRefused; apart from the queue, so that a close is taken at once and
  // never waits behind requests or their spacing. The queue carries the
  // host's starts and stops: FIFO, one request per cycle, cycles kCycleMs
  // apart. Both wake the worker through wake_, as do ArmRestart and a
  // restart falling due; the worker sleeps on nothing else.
  void Run() final;
  void CommandPosted() final { wake_.Signal(); }

  // The one restart condition: armed on an open, stopped model, the delay
  // passed since the stamp.
  bool RestartArmedLocked() const REQUIRES(machine_lock_);
  bool RestartDueLocked(uint64_t now_ms) const REQUIRES(machine_lock_);
  // At the end of every cycle: posts a start like StartModel's when
  // RestartDueLocked finds it due. A stop's disarm is ordered with this
  // decision by the lock: a stop either comes first and nothing is posted,
  // or its request queues behind the restart and wins.
  void MaybeScheduleRestartLocked(uint64_t now_ms) REQUIRES(machine_lock_);
  // How long the worker may sleep: 0 when a request or a restart is due.
  int64_t IdleMsLocked(uint64_t now_ms) const REQUIRES(machine_lock_);
  bool PostLocked(int32_t type, SysUtils::AprCond* done, Restart restart)
      REQUIRES(machine_lock_);
  void ArmRestartLocked(bool enabled) REQUIRES(machine_lock_);

  // Waits on wake_ for at most timeout_ms, or until woken (kUntilWoken).
  void Doze(int64_t timeout_ms);
  void RunCycle();
  void HandleRequest(CMetadataMessage* request);
  // OnStart, and 3601 when it succeeds; a failure leaves the model stopped
  // and the restart armed (StartModel armed it with a fresh stamp in the
  // machine_lock_ section of its post).
  void HandleStart();
  // OnStop, and 3600 when the model was running (StopModel disarmed the
  // restart in the machine_lock_ section of its post).
  void HandleStop();
  void NotifyStateChange(int previous, int current);
  bool AwaitCompletion(SysUtils::AprCond* done);
  // Stops accepting, discards every queued request (releasing its waiter)
  // and disarms; closing makes the worker stop a running model as it ends.
  void Disarm(bool closing);
  bool Opened() const;

  SysUtils::CriticalSection life_lock_;
  mutable SysUtils::CriticalSection machine_lock_;
  CMetadataMessageQueue requests_ GUARDED_BY(machine_lock_);
  // Between a successful Open and the start of Close: a post while false
  // queues nothing and arms nothing.
  bool accepting_ GUARDED_BY(machine_lock_);
  bool opened_ GUARDED_BY(machine_lock_);
  bool closing_ GUARDED_BY(machine_lock_);
  int state_ GUARDED_BY(machine_lock_);
  bool auto_restart_ GUARDED_BY(machine_lock_);
  uint64_t restart_stamp_ms_ GUARDED_BY(machine_lock_);
  std::function<void()> restart_probe_ GUARDED_BY(machine_lock_);
  SysUtils::AprCond wake_;
};

#endif  // PLUGIN_START_STOP_MACHINE_H_
