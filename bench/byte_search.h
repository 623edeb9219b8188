// The byte search of the bare baselines: the C library's memmem where it
// has one, a first-byte-then-compare search where it has none (Windows).
// Pure function; any thread.
#ifndef BENCH_BYTE_SEARCH_H_
#define BENCH_BYTE_SEARCH_H_

#include <cstddef>

// The first occurrence of needle in data, or null.
const char* FindBytes(const char* data, size_t length, const char* needle,
                      size_t needle_length);

// What FindBytes runs, for the table's baseline names.
const char* ByteSearchName();

#endif  // BENCH_BYTE_SEARCH_H_
