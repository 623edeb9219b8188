#include "sysutils/critical_section.h"

#include <windows.h>

namespace SysUtils {
namespace {

CRITICAL_SECTION* Native(unsigned char* storage) {
  return reinterpret_cast<CRITICAL_SECTION*>(storage);
}

}  // namespace

static_assert(sizeof(CRITICAL_SECTION) <= CriticalSection::kNativeSize,
              "CriticalSection storage too small");
static_assert(alignof(CRITICAL_SECTION) <= CriticalSection::kNativeAlign,
              "CriticalSection storage misaligned");

// A critical section is recursive by nature: its owner may enter it again.
CriticalSection::CriticalSection() {
  InitializeCriticalSection(Native(native_));
}

CriticalSection::~CriticalSection() { DeleteCriticalSection(Native(native_)); }

// The platform lock does the acquiring, out of the analysis' sight.
void CriticalSection::Lock() NO_THREAD_SAFETY_ANALYSIS {
  EnterCriticalSection(Native(native_));
}

void CriticalSection::Unlock() NO_THREAD_SAFETY_ANALYSIS {
  LeaveCriticalSection(Native(native_));
}

void* CriticalSection::NativeHandle() { return Native(native_); }

}  // namespace SysUtils
