/*
 * Backs a buffer with private anonymous pages mapped straight from the kernel.
 */
#include "sysutils/page_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <new>

namespace SysUtils {

size_t PageBuffer::PageSize() {
  return static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

char* PageBuffer::Map(size_t size) {
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                 MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  return static_cast<char*>(p);
}

PageBuffer::~PageBuffer() { munmap(data_, mapped_); }

void PageBuffer::DiscardPages(size_t offset, size_t length) {
  // The start must lie on a page boundary or madvise fails; dropped pages read as zeros
  // afterwards.
  madvise(data_ + offset, length, MADV_DONTNEED);
}

}  // namespace SysUtils
