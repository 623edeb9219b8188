/*
 * Runs a derived object's ThreadMain on a joinable APR thread and accounts for that thread until
 * it is joined. Start and Join work under one lock on the handle, its records pool and the root's
 * count, while ThreadEntry runs on the new thread without that lock and reports through two
 * atomics.
 */
#include "sysutils/apr_thread.h"

#include <apr_errno.h>
#include <apr_thread_proc.h>
#include <cxxabi.h>

#include <cstdio>
#include <exception>

#include "sysutils/apr_root.h"
#include "sysutils/diagnostic.h"

namespace SysUtils {

AprThread::AprThread(RuntimeUse use)
    : handle_(nullptr),
      attributes_(nullptr),
      use_(use),
      running_(false),
      thread_id_(std::thread::id()) {}

// The derived part is already destroyed here, so a derived class whose thread may still run has to
// join in its own destructor.
AprThread::~AprThread() {
  // A failed join leaves the records to die with the object.
  Join();
}

bool AprThread::Start() {
  ScopedLock lock(&thread_lock_);
  if (running_.load()) return false;
  // A thread that ended but was never joined is joined before the next one.
  if (!JoinLocked()) return false;
  records_ = std::make_unique<AprPool>(kPoolMaxFree, Pool());
  apr_pool_t* pool = records_->GetPool();
  // Set before the thread exists: set afterwards, it could overwrite the false of a thread that
  // ended quickly.
  running_.store(true);
  // Counted before the thread exists, so that no end of the process finds
  // it running uncounted.
  CountInUse(+1);
  // This error stands when the pool is missing, CanStart refuses or the attributes fail, so those
  // cases share the clean-up below.
  apr_status_t status = APR_EGENERAL;
  if (pool != nullptr && CanStart() &&
      apr_threadattr_create(&attributes_, pool) == APR_SUCCESS) {
    apr_threadattr_detach_set(attributes_, 0);
    apr_threadattr_stacksize_set(attributes_, kStackSize);
    status = apr_thread_create(&handle_, attributes_, &AprThread::ThreadEntry,
                               this, pool);
  }
  if (status != APR_SUCCESS) {
    WriteDiagnostic(stderr, "Create thread(%p) failed\n",
                    static_cast<void*>(this));
    running_.store(false);
    handle_ = nullptr;
    attributes_ = nullptr;
    records_.reset();
    CountInUse(-1);
    return false;
  }
  return true;
}

bool AprThread::Join() {
  ScopedLock lock(&thread_lock_);
  return JoinLocked();
}

bool AprThread::JoinLocked() {
  if (handle_ == nullptr) return true;
  apr_status_t exit_status = APR_SUCCESS;
  // On failure the handle, records and count all stay, so a later Join can try again.
  if (apr_thread_join(&exit_status, handle_) != APR_SUCCESS) return false;
  handle_ = nullptr;
  attributes_ = nullptr;
  records_.reset();
  CountInUse(-1);
  return true;
}

void AprThread::CountInUse(int delta) {
  AprRoot* root = AprRoot::Instance();
  if (use_ == RuntimeUse::kKeepsInUse && root != nullptr) {
    root->CountThreads(delta);
  }
}

bool AprThread::IsCurrentThread() const {
  // Outside ThreadMain the stored id is the default one, which equals no running thread's id.
  return thread_id_.load() == std::this_thread::get_id();
}

void* SYSUTILS_APR_THREAD_FUNC AprThread::ThreadEntry(apr_thread_t* thread,
                                                      void* data) {
  AprThread* self = static_cast<AprThread*>(data);
  self->thread_id_.store(std::this_thread::get_id());
  try {
    self->ThreadMain();
  } catch (abi::__forced_unwind&) {
    // Thread cancellation unwinds as an exception and must not be swallowed.
    throw;
  } catch (const std::exception& e) {
    WriteDiagnostic(stderr, "Thread(%p) ended by an exception: %s\n",
                    static_cast<void*>(self), e.what());
  } catch (...) {
    WriteDiagnostic(stderr, "Thread(%p) ended by an unknown exception\n",
                    static_cast<void*>(self));
  }
  self->thread_id_.store(std::thread::id());
  // False means that the body is over, not that the thread is gone: its handle still needs a join.
  self->running_.store(false);
  apr_thread_exit(thread, APR_SUCCESS);
  return nullptr;
}

}  // namespace SysUtils
