#include "sysutils/apr_thread_worker.h"

namespace SysUtils {

AprThreadWorker::~AprThreadWorker() {
  // The thread must be gone before the mailbox it reads is destroyed.
  Join();
}

bool AprThreadWorker::CanStart() const {
  return command_event_.IsValid() && reply_event_.IsValid();
}

bool AprThreadWorker::SendCommand(int32_t command, int32_t* reply) {
  // From the worker's own thread the reply could never come.
  if (!IsRunning() || !CanStart() || IsCurrentThread()) return false;
  ScopedLock lock(&command_lock_);
  // The worker may have ended while this caller waited for the lock.
  if (!IsRunning()) return false;
  command_ = command;
  command_event_.Signal();
  CommandPosted();
  // A worker that ends without answering must not leave its sender waiting.
  while (!reply_event_.TimedWait(kReplyCheckMs)) {
    if (IsRunning()) continue;
    // A reply comes before the running flag falls, so one last look suffices.
    if (reply_event_.TimedWait(0)) break;
    command_event_.TimedWait(0);  // withdraw the command nobody took
    return false;
  }
  if (reply != nullptr) *reply = reply_;
  return true;
}

bool AprThreadWorker::PollCommand(int32_t* command) {
  if (command == nullptr) return false;
  if (!command_event_.TimedWait(0)) return false;
  *command = command_;
  return true;
}

void AprThreadWorker::Reply(int32_t value) {
  reply_ = value;
  reply_event_.Signal();
}

}  // namespace SysUtils
