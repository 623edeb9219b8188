#include "sysutils/critical_section.h"

#include <mutex>
#include <new>

namespace SysUtils {
namespace {

std::recursive_mutex* Native(unsigned char* storage) {
  return std::launder(reinterpret_cast<std::recursive_mutex*>(storage));
}

}  // namespace

static_assert(sizeof(std::recursive_mutex) <= CriticalSection::kNativeSize,
              "CriticalSection storage too small");
static_assert(alignof(std::recursive_mutex) <= CriticalSection::kNativeAlign,
              "CriticalSection storage misaligned");

CriticalSection::CriticalSection() { new (native_) std::recursive_mutex(); }

CriticalSection::~CriticalSection() { Native(native_)->~recursive_mutex(); }

// The platform lock does the acquiring, out of the analysis' sight.
void CriticalSection::Lock() NO_THREAD_SAFETY_ANALYSIS {
  Native(native_)->lock();
}

void CriticalSection::Unlock() NO_THREAD_SAFETY_ANALYSIS {
  Native(native_)->unlock();
}

// libstdc++'s recursive mutex is a pthread mutex underneath.
void* CriticalSection::NativeHandle() {
  return Native(native_)->native_handle();
}

}  // namespace SysUtils
