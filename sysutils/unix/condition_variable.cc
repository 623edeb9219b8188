#include "sysutils/condition_variable.h"

#include <pthread.h>

#include "sysutils/unix/monotonic_cond.h"

namespace SysUtils {
namespace {

pthread_cond_t* Native(unsigned char* storage) {
  return reinterpret_cast<pthread_cond_t*>(storage);
}

}  // namespace

static_assert(sizeof(pthread_cond_t) <= sizeof(ConditionVariable),
              "ConditionVariable storage too small");
static_assert(alignof(pthread_cond_t) <= alignof(ConditionVariable),
              "ConditionVariable storage misaligned");

// glibc makes a process-private condition without allocating: it cannot fail.
ConditionVariable::ConditionVariable() { InitMonotonicCond(Native(native_)); }

ConditionVariable::~ConditionVariable() {
  pthread_cond_destroy(Native(native_));
}

// The caller's single hold of the recursive mutex is what the wait releases.
void ConditionVariable::Wait(CriticalSection* cs, int64_t timeout_ms) {
  pthread_mutex_t* mutex = static_cast<pthread_mutex_t*>(cs->NativeHandle());
  if (timeout_ms < 0) {
    pthread_cond_wait(Native(native_), mutex);
    return;
  }
  const timespec deadline = MonotonicDeadline(timeout_ms);
  pthread_cond_timedwait(Native(native_), mutex, &deadline);
}

void ConditionVariable::WakeAll() { pthread_cond_broadcast(Native(native_)); }

}  // namespace SysUtils
