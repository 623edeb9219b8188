#include "sysutils/apr_cond.h"

#include <apr_pools.h>
#include <errno.h>
#include <pthread.h>

#include "sysutils/unix/monotonic_cond.h"

namespace SysUtils {

struct AprCond::Native {
  pthread_mutex_t mutex;
  pthread_cond_t cond;
  bool signalled;  // guarded by mutex
};

void AprCond::Create(apr_pool_t* pool) {
  Native* native = static_cast<Native*>(apr_pcalloc(pool, sizeof(Native)));
  if (native == nullptr) return;
  if (!InitMonotonicCond(&native->cond)) return;
  if (pthread_mutex_init(&native->mutex, nullptr) != 0) {
    pthread_cond_destroy(&native->cond);
    return;
  }
  native_ = native;
}

AprCond::~AprCond() {
  // Destroyed now; the memory goes with the pool.
  if (native_ == nullptr) return;
  pthread_cond_destroy(&native_->cond);
  pthread_mutex_destroy(&native_->mutex);
}

void AprCond::Signal() {
  if (native_ == nullptr) return;
  pthread_mutex_lock(&native_->mutex);
  native_->signalled = true;
  pthread_cond_signal(&native_->cond);
  pthread_mutex_unlock(&native_->mutex);
}

bool AprCond::Wait() {
  if (native_ == nullptr) return false;
  pthread_mutex_lock(&native_->mutex);
  while (!native_->signalled)
    pthread_cond_wait(&native_->cond, &native_->mutex);
  native_->signalled = false;
  pthread_mutex_unlock(&native_->mutex);
  return true;
}

bool AprCond::TimedWait(int64_t timeout_ms) {
  if (native_ == nullptr) return false;
  const timespec deadline = MonotonicDeadline(timeout_ms > 0 ? timeout_ms : 0);
  pthread_mutex_lock(&native_->mutex);
  // A time-out of 0 or less only looks at the flag.
  int status = timeout_ms > 0 || native_->signalled ? 0 : ETIMEDOUT;
  // One deadline for the whole wait, whatever wakes the thread before it.
  while (!native_->signalled && status == 0) {
    status = pthread_cond_timedwait(&native_->cond, &native_->mutex, &deadline);
  }
  // A signal that comes as the time-out ends stays set for the next wait.
  const bool taken = native_->signalled && status == 0;
  if (taken) native_->signalled = false;
  pthread_mutex_unlock(&native_->mutex);
  return taken;
}

}  // namespace SysUtils
