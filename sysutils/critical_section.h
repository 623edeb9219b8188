// A recursive mutex (the owning thread may lock it again; every Lock needs its
// own Unlock) and its scoped guard. Any thread may use them.
#ifndef SYSUTILS_CRITICAL_SECTION_H_
#define SYSUTILS_CRITICAL_SECTION_H_

#include <cstddef>

#include "sysutils/thread_annotations.h"

namespace SysUtils {

class CAPABILITY("mutex") CriticalSection {
 public:
  CriticalSection();
  ~CriticalSection();
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;

  void Lock() ACQUIRE();
  void Unlock() RELEASE();

  // Room for the platform's recursive lock (unix/ and win32/ build it here),
  // so no platform header leaks into the code that takes the lock.
  static constexpr std::size_t kNativeSize = 48;
  // 8, not max_align_t's 16: mingw's i686 code cannot align 16 on the stack.
  static constexpr std::size_t kNativeAlign = 8;

 private:
  // The condition waits on the platform's lock itself.
  friend class ConditionVariable;
  // The pthread mutex (unix/) or CRITICAL_SECTION (win32/) inside.
  void* NativeHandle();

  alignas(kNativeAlign) unsigned char native_[kNativeSize];
};

// Locks for its lifetime; a null pointer locks nothing.
class SCOPED_CAPABILITY ScopedLock {
 public:
  explicit ScopedLock(CriticalSection* cs) ACQUIRE(cs) : cs_(cs) {
    if (cs_ != nullptr) cs_->Lock();
  }
  ~ScopedLock() RELEASE() {
    if (cs_ != nullptr) cs_->Unlock();
  }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

 private:
  CriticalSection* const cs_;
};

}  // namespace SysUtils

// An unnamed guard unlocks at once: ScopedLock(&x); must not compile.
#define ScopedLock(x) static_assert(false, "ScopedLock needs a variable name")

#endif  // SYSUTILS_CRITICAL_SECTION_H_
