#include "sysutils/apr_cond.h"

#include <apr_errno.h>
#include <apr_thread_cond.h>
#include <apr_thread_mutex.h>

#include "sysutils/apr_interval.h"
#include "sysutils/apr_object.h"

namespace SysUtils {

AprCond::AprCond()
    : own_pool_(std::make_unique<AprPool>(AprObject::kPoolMaxFree)),
      mutex_(nullptr),
      cond_(nullptr),
      signalled_(false) {
  Create(own_pool_->GetPool());
}

AprCond::AprCond(AprPool* pool)
    : mutex_(nullptr), cond_(nullptr), signalled_(false) {
  Create(pool != nullptr ? pool->GetPool() : nullptr);
}

void AprCond::Create(apr_pool_t* pool) {
  if (pool == nullptr) return;
  if (apr_thread_mutex_create(&mutex_, APR_THREAD_MUTEX_UNNESTED, pool) !=
      APR_SUCCESS) {
    mutex_ = nullptr;
    return;
  }
  if (apr_thread_cond_create(&cond_, pool) != APR_SUCCESS) cond_ = nullptr;
}

AprCond::~AprCond() {
  // Destroyed now rather than with the pool, which a long-lived owner keeps.
  if (cond_ != nullptr) apr_thread_cond_destroy(cond_);
  if (mutex_ != nullptr) apr_thread_mutex_destroy(mutex_);
}

bool AprCond::IsValid() const { return mutex_ != nullptr && cond_ != nullptr; }

void AprCond::Signal() {
  if (!IsValid()) return;
  apr_thread_mutex_lock(mutex_);
  signalled_ = true;
  apr_thread_cond_signal(cond_);
  apr_thread_mutex_unlock(mutex_);
}

bool AprCond::Wait() {
  if (!IsValid()) return false;
  apr_thread_mutex_lock(mutex_);
  while (!signalled_) apr_thread_cond_wait(cond_, mutex_);
  signalled_ = false;
  apr_thread_mutex_unlock(mutex_);
  return true;
}

bool AprCond::TimedWait(int64_t timeout_ms) {
  if (!IsValid()) return false;
  // APR waits without end on a negative interval; 0 only looks at the flag.
  const apr_interval_time_t timeout =
      timeout_ms > 0 ? MillisToAprInterval(timeout_ms) : 0;
  apr_thread_mutex_lock(mutex_);
  apr_status_t status = APR_SUCCESS;
  if (timeout == 0 && !signalled_) status = APR_TIMEUP;
  // Every wake-up that finds the flag clear starts a full new time-out.
  while (!signalled_ && !APR_STATUS_IS_TIMEUP(status)) {
    status = apr_thread_cond_timedwait(cond_, mutex_, timeout);
  }
  // A signal that comes as the time-out ends stays set for the next wait.
  const bool taken = signalled_ && !APR_STATUS_IS_TIMEUP(status);
  if (taken) signalled_ = false;
  apr_thread_mutex_unlock(mutex_);
  return taken;
}

}  // namespace SysUtils
