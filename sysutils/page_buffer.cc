/*
 * Rounds sizes up to whole pages for mapping but shrinks a released range inward, so a page only
 * partly inside it keeps its contents.
 */
#include "sysutils/page_buffer.h"

namespace SysUtils {
namespace {

size_t RoundUp(size_t size, size_t page) {
  return (size + page - 1) / page * page;
}

}  // namespace

PageBuffer::PageBuffer(size_t size)
    : data_(Map(RoundUp(size, PageSize()))),
      mapped_(RoundUp(size, PageSize())) {}

void PageBuffer::Release(size_t offset, size_t length) {
  if (offset >= mapped_) return;
  if (length > mapped_ - offset) length = mapped_ - offset;
  const size_t page = PageSize();
  const size_t first = RoundUp(offset, page);
  // With 4096-byte pages, offset 100 and length 8192 give first 4096 and end 8192, so one page
  // goes.
  const size_t end = (offset + length) / page * page;
  if (end > first) DiscardPages(first, end - first);
}

}  // namespace SysUtils
