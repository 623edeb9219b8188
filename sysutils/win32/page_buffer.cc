#include "sysutils/page_buffer.h"

#include <windows.h>

#include <new>

namespace SysUtils {
namespace {

size_t PageSize() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
}

size_t WholePages(size_t size) {
  const size_t page = PageSize();
  return (size + page - 1) / page * page;
}

char* Map(size_t size) {
  void* p =
      VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (p == nullptr) throw std::bad_alloc();
  return static_cast<char*>(p);
}

}  // namespace

PageBuffer::PageBuffer(size_t size)
    : data_(Map(WholePages(size))), mapped_(WholePages(size)) {}

PageBuffer::~PageBuffer() { VirtualFree(data_, 0, MEM_RELEASE); }

void PageBuffer::Release(size_t offset, size_t length) {
  if (offset >= mapped_) return;
  if (length > mapped_ - offset) length = mapped_ - offset;
  const size_t page = PageSize();
  const size_t first = (offset + page - 1) / page * page;
  const size_t end = (offset + length) / page * page;
  if (end <= first) return;
  // The contents may go, and unlocking unlocked pages drops them from the
  // working set; the range stays committed for the next write.
  VirtualAlloc(data_ + first, end - first, MEM_RESET, PAGE_READWRITE);
  VirtualUnlock(data_ + first, end - first);
}

}  // namespace SysUtils
