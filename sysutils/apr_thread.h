// A joinable thread bound to one object, with a stack of kStackSize. The owner
// starts and joins it (never detached); Start and Join may be called from any
// thread but the object's own.
#ifndef SYSUTILS_APR_THREAD_H_
#define SYSUTILS_APR_THREAD_H_

#include <atomic>
#include <memory>
#include <thread>

#include "sysutils/apr_object.h"
#include "sysutils/critical_section.h"
#include "tunables/tunables.h"

struct apr_thread_t;
struct apr_threadattr_t;

// APR_THREAD_FUNC without APR's headers: stdcall on Windows, nothing else
// elsewhere; apr_thread_create checks that the two agree.
#if defined(_WIN32)
#define SYSUTILS_APR_THREAD_FUNC __stdcall
#else
#define SYSUTILS_APR_THREAD_FUNC
#endif

namespace SysUtils {

class AprThread : public AprObject {
 public:
  static constexpr size_t kStackSize = Tunables::kThreadStackSize;

  // Whether the thread keeps the runtime in use until it is joined (every
  // thread a model starts); the root's own helpers, which the root ends
  // itself, do not.
  enum class RuntimeUse { kKeepsInUse, kEndedByRoot };

  explicit AprThread(RuntimeUse use = RuntimeUse::kKeepsInUse);
  ~AprThread() override;

  // True when a new thread was created. A previous thread that has finished
  // but was not joined is joined first.
  bool Start();
  // True when there is no thread left to wait for.
  bool Join();
  bool IsRunning() const { return running_.load(); }
  // True when called on the thread this object runs.
  bool IsCurrentThread() const;

 protected:
  // The body, run on the new thread.
  virtual void ThreadMain() = 0;
  // False makes Start fail: a derived part lacks what its thread needs.
  virtual bool CanStart() const { return true; }

 private:
  // Called by APR with its thread convention (APR_THREAD_FUNC).
  static void* SYSUTILS_APR_THREAD_FUNC ThreadEntry(apr_thread_t* thread,
                                                    void* data);
  bool JoinLocked() REQUIRES(thread_lock_);
  // Tells the root of one thread more (+1) or less (-1) in use.
  void CountInUse(int delta);

  CriticalSection thread_lock_;  // serialises Start and Join
  // The thread's records, in a child of the object's pool that lives from
  // Start to Join; the object's pool itself keeps its events.
  std::unique_ptr<AprPool> records_ GUARDED_BY(thread_lock_);
  apr_thread_t* handle_ GUARDED_BY(thread_lock_);
  apr_threadattr_t* attributes_ GUARDED_BY(thread_lock_);
  const RuntimeUse use_;
  std::atomic<bool> running_;
  std::atomic<std::thread::id> thread_id_;
};

}  // namespace SysUtils

#endif  // SYSUTILS_APR_THREAD_H_
