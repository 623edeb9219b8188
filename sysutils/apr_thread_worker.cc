#include "sysutils/apr_thread_worker.h"

#include "sysutils/own_thread_mark.h"

namespace SysUtils {

void AprThreadWorker::ThreadMain() {
  // Workers run the host's callbacks, whose waiting calls must know it.
  OwnThreadMark mark;
  Run();
}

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
  if (!AwaitWhileRunning(&reply_event_)) {
    command_event_.TimedWait(0);  // withdraw the command nobody took
    return false;
  }
  if (reply != nullptr) *reply = reply_;
  return true;
}

bool AprThreadWorker::End() {
  // A worker cannot end itself by the mailbox; its join then fails at once.
  if (!IsRunning()) return Join();
  const bool told = SendCommand(kExitCommand, nullptr);
  const bool joined = Join();
  return told && joined;
}

bool AprThreadWorker::AwaitWhileRunning(AprCond* event) {
  while (!event->TimedWait(kAliveCheckMs)) {
    // A signal comes before the running flag falls: one last look suffices.
    if (!IsRunning()) return event->TimedWait(0);
  }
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
