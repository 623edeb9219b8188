// A thread with a one-slot command mailbox. Other threads SendCommand and
// block until the worker's Run answers with Reply; kExitCommand asks the
// worker to end, and End sends it and joins. Its thread is one of the
// plug-in's own (OwnThreadMark) while Run runs.
#ifndef SYSUTILS_APR_THREAD_WORKER_H_
#define SYSUTILS_APR_THREAD_WORKER_H_

#include <cstdint>

#include "sysutils/apr_cond.h"
#include "sysutils/apr_thread.h"
#include "sysutils/critical_section.h"
#include "tunables/tunables.h"

namespace SysUtils {

class AprThreadWorker : public AprThread {
 public:
  AprThreadWorker()
      : command_event_(&Pool()),
        command_(0),
        reply_event_(&Pool()),
        reply_(0) {}
  ~AprThreadWorker() override;

  // The command that asks the worker to end.
  static constexpr int32_t kExitCommand = 0;

  // Any thread but the worker's own. False at once when the worker is not
  // running or when called on its own thread (nothing is posted), and false
  // when the worker ends without replying; true after the worker replied,
  // with the reply stored through reply when it is not null.
  bool SendCommand(int32_t command, int32_t* reply);
  // Any thread but the worker's own: tells the worker to end and joins it;
  // true when no thread is left. A worker already gone is only joined.
  bool End();
  // Waits for event while the worker runs: true when it was signalled,
  // false when the worker ended first (a signal sent before it ended counts).
  bool AwaitWhileRunning(AprCond* event);

 protected:
  // Worker thread only: true when a command was waiting; it is taken out.
  bool PollCommand(int32_t* command);
  // Worker thread only, once for every command taken.
  void Reply(int32_t value);

  virtual void Run() = 0;
  // Any sender's thread, right after a command was posted: lets a worker
  // that sleeps on an event of its own wake up for it.
  virtual void CommandPosted() {}

 private:
  static constexpr int64_t kAliveCheckMs = Tunables::kAliveCheckMs;

  void ThreadMain() override;
  bool CanStart() const override;

  CriticalSection command_lock_;  // one outstanding command at a time
  AprCond command_event_;
  int32_t command_;
  AprCond reply_event_;
  int32_t reply_;
};

}  // namespace SysUtils

#endif  // SYSUTILS_APR_THREAD_WORKER_H_
