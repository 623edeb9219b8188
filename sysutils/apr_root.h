// The process-wide owner of APR: initialises it on first use and terminates it
// when the library is unloaded. The only global state of the plug-in that
// changes; the one other static, the CPU's vector support in
// sysutils/cpu_vectors.cc, is asked once and never changes. Instance() may be
// called from any thread.
#ifndef SYSUTILS_APR_ROOT_H_
#define SYSUTILS_APR_ROOT_H_

#include <atomic>
#include <cstdint>
#include <memory>

#include "sysutils/own_thread_mark.h"

struct apr_pool_t;

namespace SysUtils {

class NameLookupService;

class AprRoot {
 public:
  // Creates the root on the first call (thread-safe); never another object.
  static AprRoot* Instance();

  AprRoot(const AprRoot&) = delete;
  AprRoot& operator=(const AprRoot&) = delete;
  virtual ~AprRoot();

  // Null when APR could not be initialised.
  apr_pool_t* GetPool() const { return pool_; }
  // The process's name lookups that ask the resolver.
  NameLookupService* Lookups() { return lookups_.get(); }
  // The plug-in's own threads, marked while they run.
  OwnThreadMarks* Marks() { return &marks_; }
  // Kit threads from their start to their join: while any is counted
  // the runtime is in use, and the end of the process leaves it to the
  // system rather than end it under them.
  void CountThreads(int delta) { threads_.fetch_add(delta); }
  int64_t ThreadsInUse() const { return threads_.load(); }

 private:
  AprRoot();

  apr_pool_t* pool_;
  OwnThreadMarks marks_;
  std::atomic<int64_t> threads_;
  // Ended first, while APR still holds its helpers' threads.
  std::unique_ptr<NameLookupService> lookups_;
};

}  // namespace SysUtils

#endif  // SYSUTILS_APR_ROOT_H_
