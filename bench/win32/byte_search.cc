#include "bench/byte_search.h"

#include <cstring>

// The Windows C runtime has no memmem: the plain search a program without
// one would write, on the runtime's memchr and memcmp.
const char* FindBytes(const char* data, size_t length, const char* needle,
                      size_t needle_length) {
  if (needle_length == 0) return data;
  const char* const end = data + length;
  const char* at = data;
  while (static_cast<size_t>(end - at) >= needle_length) {
    at = static_cast<const char*>(std::memchr(
        at, needle[0], static_cast<size_t>(end - at) - needle_length + 1));
    if (at == nullptr) return nullptr;
    if (std::memcmp(at + 1, needle + 1, needle_length - 1) == 0) return at;
    ++at;
  }
  return nullptr;
}

const char* ByteSearchName() { return "memmem (memchr + memcmp)"; }
