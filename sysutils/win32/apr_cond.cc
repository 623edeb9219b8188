#include "sysutils/apr_cond.h"

#include <apr_errno.h>
#include <apr_pools.h>
#include <apr_thread_cond.h>
#include <apr_thread_mutex.h>

#include "sysutils/apr_interval.h"

namespace SysUtils {

// APR's condition waits here for a relative time (no wall clock in it).
struct AprCond::Native {
  apr_thread_mutex_t* mutex;
  apr_thread_cond_t* cond;
  bool signalled;  // guarded by mutex
};

void AprCond::Create(apr_pool_t* pool) {
  if (pool == nullptr) return;
  Native* native = static_cast<Native*>(apr_pcalloc(pool, sizeof(Native)));
  if (native == nullptr ||
      apr_thread_mutex_create(&native->mutex, APR_THREAD_MUTEX_UNNESTED,
                              pool) != APR_SUCCESS) {
    return;
  }
  if (apr_thread_cond_create(&native->cond, pool) != APR_SUCCESS) {
    apr_thread_mutex_destroy(native->mutex);
    return;
  }
  native_ = native;
}

AprCond::~AprCond() {
  // Destroyed now rather than with the pool, which a long-lived owner keeps.
  if (native_ == nullptr) return;
  apr_thread_cond_destroy(native_->cond);
  apr_thread_mutex_destroy(native_->mutex);
}

void AprCond::Signal() {
  if (native_ == nullptr) return;
  apr_thread_mutex_lock(native_->mutex);
  native_->signalled = true;
  apr_thread_cond_signal(native_->cond);
  apr_thread_mutex_unlock(native_->mutex);
}

bool AprCond::Wait() {
  if (native_ == nullptr) return false;
  apr_thread_mutex_lock(native_->mutex);
  while (!native_->signalled) {
    apr_thread_cond_wait(native_->cond, native_->mutex);
  }
  native_->signalled = false;
  apr_thread_mutex_unlock(native_->mutex);
  return true;
}

bool AprCond::TimedWait(int64_t timeout_ms) {
  if (native_ == nullptr) return false;
  // APR waits without end on a negative interval; 0 only looks at the flag.
  const apr_interval_time_t timeout =
      timeout_ms > 0 ? MillisToAprInterval(timeout_ms) : 0;
  apr_thread_mutex_lock(native_->mutex);
  apr_status_t status = APR_SUCCESS;
  if (timeout == 0 && !native_->signalled) status = APR_TIMEUP;
  // Every wake-up that finds the flag clear starts a full new time-out.
  while (!native_->signalled && !APR_STATUS_IS_TIMEUP(status)) {
    status = apr_thread_cond_timedwait(native_->cond, native_->mutex, timeout);
  }
  // A signal that comes as the time-out ends stays set for the next wait.
  const bool taken = native_->signalled && !APR_STATUS_IS_TIMEUP(status);
  if (taken) native_->signalled = false;
  apr_thread_mutex_unlock(native_->mutex);
  return taken;
}

}  // namespace SysUtils
