// Memory taken from the system in whole pages, whose pages can be handed back
// while the range stays the owner's: the next write there gets a fresh page.
// Owned by one object; one thread at a time.
#ifndef SYSUTILS_PAGE_BUFFER_H_
#define SYSUTILS_PAGE_BUFFER_H_

#include <cstddef>

namespace SysUtils {

class PageBuffer {
 public:
  // At least `size` bytes, page-aligned; throws std::bad_alloc as new[] does.
  explicit PageBuffer(size_t size);
  ~PageBuffer();
  PageBuffer(const PageBuffer&) = delete;
  PageBuffer& operator=(const PageBuffer&) = delete;

  char* data() const { return data_; }

  // Hands the whole pages inside [offset, offset + length) back to the
  // system; what they held is lost (reads give old bytes or zeros).
  void Release(size_t offset, size_t length);

 private:
  // The platform's part, in unix/ or win32/page_buffer.cc.
  static size_t PageSize();
  static char* Map(size_t size);  // throws std::bad_alloc
  // Hands back [offset, offset + length), whole pages of this buffer.
  void DiscardPages(size_t offset, size_t length);

  char* const data_;
  const size_t mapped_;  // size rounded up to whole pages
};

}  // namespace SysUtils

#endif  // SYSUTILS_PAGE_BUFFER_H_
