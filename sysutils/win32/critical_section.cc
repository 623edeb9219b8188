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

void CriticalSection::Lock() { EnterCriticalSection(Native(native_)); }

void CriticalSection::Unlock() { LeaveCriticalSection(Native(native_)); }

}  // namespace SysUtils
