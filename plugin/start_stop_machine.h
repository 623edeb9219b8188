// DESIGN
// The model's start/stop machine: opening and closing, the request queue,
// the state and its notifications, the automatic restart and the rule of the
// model's own threads. Owned by the model base, which lends it the worker
// thread and the hooks through Owner. Host threads call Open, Close and Post;
// the worker runs RunWorker; the receiver enters only through DeliveryScope.
// - Worker and cycle: the worker sleeps on wake_, which every post, command
//   and SetAutoRestart signals; while a restart is armed on a stopped model
//   the sleep also ends kRestartMarginMs after the restart falls due. A
//   command (0 ends the loop, any other is answered kRefused) is taken at
//   once. A cycle takes at most one request, runs its handler, sends the
//   state-change code and queues the automatic restart when it is due; a
//   cycle after a quiet spell runs at once, the next no sooner than kCycleMs
//   after it, so requests are handled in order and kCycleMs apart. Only the
//   worker writes state_.
// - Request queue: FIFO under QueueLock, which is held only to post, take or
//   withdraw. accepting_ is true only between a successful Open and the start
//   of Close: a post while it is false queues nothing and arms nothing.
// - State and notifications: stopped -> running sends 3601, running ->
//   stopped sends 3600, both on the worker thread, never under a lock.
// - Automatic restart: a start arms it with a fresh stamp in the same
//   QueueLock section as its post; a stop or Close disarms it.
// - Close: refused on the model's own threads. It stops accepting, discards
//   the queue (releasing their waiters) and disarms, then tells the worker to
//   end: the worker stops a running model itself (OnStop, 3600) before it
//   replies, so every callback comes from the plug-in's own threads, and no
//   callback runs during a Close of a model that is not running.
// - Own threads: the worker, and a thread inside DeliveryScope. They never
//   wait for the worker, and may not close or release the model.
// LifeLock serialises Open and Close; it is never taken on an own thread.
#ifndef PLUGIN_START_STOP_MACHINE_H_
#define PLUGIN_START_STOP_MACHINE_H_

#include <atomic>
#include <cstdint>
#include <thread>

#include "plugin/metadata_message_queue.h"
#include "sysutils/apr_cond.h"
#include "sysutils/critical_section.h"
#include "sysutils/status.h"
#include "sysutils/thread_annotations.h"

class StartStopMachine {
 public:
  // One cycle of the worker loop.
  static constexpr uint32_t kCycleMs = 100;
  // The worker's exit command, and its answer to every other command.
  static constexpr int32_t kExitCommand = 0;
  static constexpr int32_t kRefused = SysUtils::kRefused;

  // What the machine drives: the worker thread it runs on and the model's
  // hooks. Implemented by the model base.
  class Owner {
   public:
    virtual ~Owner() = default;
    // The worker thread: started, told to end (command 0) and joined.
    virtual bool StartWorker() = 0;
    virtual bool EndWorker() = 0;
    // Worker alive: the thread runs, whatever the model's state.
    virtual bool WorkerAlive() const = 0;
    virtual bool OnWorkerThread() const = 0;
    // Worker thread only: the mailbox.
    virtual bool TakeCommand(int32_t* command) = 0;
    virtual void AnswerCommand(int32_t value) = 0;
    virtual bool OpenHook() = 0;
    virtual bool CloseHook() = 0;
    virtual bool StartHook() = 0;
    virtual bool StopHook() = 0;
    virtual void SendStateCode(int code) = 0;
  };

  // Marks the current thread as one of the model's own while it delivers;
  // one receiver thread per model.
  class DeliveryScope {
   public:
    explicit DeliveryScope(StartStopMachine* machine);
    ~DeliveryScope();
    DeliveryScope(const DeliveryScope&) = delete;
    DeliveryScope& operator=(const DeliveryScope&) = delete;

   private:
    StartStopMachine* const machine_;
    const std::thread::id previous_;
  };

  // The machine's event is made in pool (the owner's, which outlives it).
  StartStopMachine(Owner* owner, SysUtils::AprPool* pool);
  StartStopMachine(const StartStopMachine&) = delete;
  StartStopMachine& operator=(const StartStopMachine&) = delete;

  // Any host thread. On an own thread: whether the model is open, nothing
  // else.
  bool Open();
  // Any host thread; false at once on an own thread, with nothing changed.
  bool Close();
  // Queues a request. Without wait: true. With wait: true when the worker
  // completed it; false at once (nothing queued) when the model is not
  // accepting requests; false on an own thread (the request is queued
  // without a wait); false when the worker ended before taking it (the
  // request is withdrawn). `arm` arms the automatic restart together with
  // the post.
  bool Post(int32_t type, bool wait, bool arm);
  // Arms (with a fresh stamp) or disarms the automatic restart.
  void SetAutoRestart(bool enabled);
  // The destructor's backstop: no more requests, worker told to end without
  // running a hook, and joined.
  void Shutdown();

  // The worker thread's body.
  void RunWorker();
  // Any thread: the worker looks at its mailbox, queue and restart again.
  void Wake();

  int State() const { return state_.load(); }
  bool Opened() const { return opened_.load(); }
  bool AutoRestartArmed() const { return auto_restart_.load(); }
  bool OnOwnThread() const;

 private:
  // How often a waiting poster checks that the worker still runs.
  static constexpr int64_t kWaitCheckMs = 50;
  // How long after the restart falls due the sleeping worker wakes for it.
  static constexpr uint64_t kRestartMarginMs = 100;

  // Whether a cycle has work: a queued request or a restart that is due.
  bool CycleDue(uint64_t now_ms);
  // Sleeps until woken, or until a restart armed on a stopped model is due.
  void SleepUntilWork(uint64_t now_ms);
  // Waits on wake_ for at most timeout_ms, or without end when negative.
  void Doze(int64_t timeout_ms);

  void RunCycle();
  void HandleRequest(CMetadataMessage* request);
  void HandleStart();
  void HandleStop();
  void NotifyStateChange(int previous, int current);
  bool AwaitCompletion(SysUtils::AprCond* done);
  // Stops accepting and discards every queued request, releasing its
  // waiter; disarms the restart.
  void Disarm();
  // REQUIRES: QueueLock held.
  void PostLocked(int32_t type, SysUtils::AprCond* done, bool arm)
      REQUIRES(QueueLock);

  Owner* const owner_;
  SysUtils::CriticalSection LifeLock;
  SysUtils::CriticalSection QueueLock;
  CMetadataMessageQueue requests_ GUARDED_BY(QueueLock);
  bool accepting_ GUARDED_BY(QueueLock);
  std::atomic<int> state_;
  std::atomic<bool> opened_;
  std::atomic<bool> stop_on_exit_;  // set by Close before the exit command
  std::atomic<bool> auto_restart_;
  std::atomic<uint64_t> restart_stamp_;
  std::atomic<std::thread::id> delivery_thread_;
  SysUtils::AprCond wake_;
};

#endif  // PLUGIN_START_STOP_MACHINE_H_
