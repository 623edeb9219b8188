#include "sysutils/condition_variable.h"

#include <windows.h>

#include <algorithm>

namespace SysUtils {
namespace {

CONDITION_VARIABLE* Native(unsigned char* storage) {
  return reinterpret_cast<CONDITION_VARIABLE*>(storage);
}

}  // namespace

static_assert(sizeof(CONDITION_VARIABLE) <= sizeof(ConditionVariable),
              "ConditionVariable storage too small");
static_assert(alignof(CONDITION_VARIABLE) <= alignof(ConditionVariable),
              "ConditionVariable storage misaligned");

// Windows Vista's condition: it waits relative, on no wall clock, and needs
// no undoing.
ConditionVariable::ConditionVariable() {
  InitializeConditionVariable(Native(native_));
}

ConditionVariable::~ConditionVariable() = default;

void ConditionVariable::Wait(CriticalSection* cs, int64_t timeout_ms) {
  // INFINITE is the largest DWORD: longer time-outs stop just short of it.
  const DWORD timeout =
      timeout_ms < 0 ? INFINITE
                     : static_cast<DWORD>(std::min<int64_t>(
                           timeout_ms, static_cast<int64_t>(INFINITE) - 1));
  SleepConditionVariableCS(Native(native_),
                           static_cast<CRITICAL_SECTION*>(cs->NativeHandle()),
                           timeout);
}

void ConditionVariable::WakeAll() { WakeAllConditionVariable(Native(native_)); }

}  // namespace SysUtils
