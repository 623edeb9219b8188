#include "sysutils/page_buffer.h"

#include <windows.h>

#include <new>

namespace SysUtils {

size_t PageBuffer::PageSize() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
}

char* PageBuffer::Map(size_t size) {
  void* p =
      VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (p == nullptr) throw std::bad_alloc();
  return static_cast<char*>(p);
}

PageBuffer::~PageBuffer() { VirtualFree(data_, 0, MEM_RELEASE); }

void PageBuffer::DiscardPages(size_t offset, size_t length) {
  // The contents may go, and unlocking unlocked pages drops them from the
  // working set; the range stays committed for the next write.
  VirtualAlloc(data_ + offset, length, MEM_RESET, PAGE_READWRITE);
  VirtualUnlock(data_ + offset, length);
}

}  // namespace SysUtils
