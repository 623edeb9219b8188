// The C runtime's own heap calls, past the recording layer of
// recorded_imports.cc (ld --wrap on malloc, calloc, realloc, free and
// _strdup names these __real_): what the ledgers keep for themselves, and
// the blocks they give back, never pass through a ledger.
#ifndef MODULE_WIN32_CRT_HEAP_H_
#define MODULE_WIN32_CRT_HEAP_H_

#include <cstddef>

extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* block, size_t size);
void __real_free(void* block);
char* __real__strdup(const char* text);
}  // extern "C"

#endif  // MODULE_WIN32_CRT_HEAP_H_
