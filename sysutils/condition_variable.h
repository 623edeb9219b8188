// A condition that waits on a held CriticalSection and wakes every waiter,
// for states that several threads wait on at once (an auto-reset AprCond
// wakes one). The owner keeps both; any thread may wait or wake. Time-outs
// follow the monotonic clock. The platform's condition (unix/ and win32/
// build it here) needs no clock of the C++ runtime.
#ifndef SYSUTILS_CONDITION_VARIABLE_H_
#define SYSUTILS_CONDITION_VARIABLE_H_

#include <cstddef>
#include <cstdint>

#include "sysutils/critical_section.h"
#include "sysutils/thread_annotations.h"

namespace SysUtils {

class ConditionVariable {
 public:
  ConditionVariable();
  ~ConditionVariable();
  ConditionVariable(const ConditionVariable&) = delete;
  ConditionVariable& operator=(const ConditionVariable&) = delete;

  // REQUIRES: cs held once by the caller. Lets go of it while asleep and
  // holds it again on return: after a WakeAll, after timeout_ms (negative:
  // no limit) or for no reason, so callers wait in a loop on their state.
  void Wait(CriticalSection* cs, int64_t timeout_ms) REQUIRES(cs);
  // Wakes every thread waiting now; with or without their section held.
  void WakeAll();

 private:
  static constexpr std::size_t kNativeSize = 48;
  static constexpr std::size_t kNativeAlign = CriticalSection::kNativeAlign;

  alignas(kNativeAlign) unsigned char native_[kNativeSize];
};

}  // namespace SysUtils

#endif  // SYSUTILS_CONDITION_VARIABLE_H_
