/*
 * Hands the search to the C library's memmem, which returns null when nothing matches.
 */
#include "bench/byte_search.h"

#include <cstring>

const char* FindBytes(const char* data, size_t length, const char* needle,
                      size_t needle_length) {
  return static_cast<const char*>(memmem(data, length, needle, needle_length));
}

const char* ByteSearchName() { return "memmem"; }
