#include "sysutils/page_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <new>

namespace SysUtils {
namespace {

size_t PageSize() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

size_t WholePages(size_t size) {
  const size_t page = PageSize();
  return (size + page - 1) / page * page;
}

char* Map(size_t size) {
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                 MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  return static_cast<char*>(p);
}

}  // namespace

PageBuffer::PageBuffer(size_t size)
    : data_(Map(WholePages(size))), mapped_(WholePages(size)) {}

PageBuffer::~PageBuffer() { munmap(data_, mapped_); }

void PageBuffer::Release(size_t offset, size_t length) {
  if (offset >= mapped_) return;
  if (length > mapped_ - offset) length = mapped_ - offset;
  const size_t page = PageSize();
  const size_t first = (offset + page - 1) / page * page;
  const size_t end = (offset + length) / page * page;
  if (end > first) madvise(data_ + first, end - first, MADV_DONTNEED);
}

}  // namespace SysUtils
