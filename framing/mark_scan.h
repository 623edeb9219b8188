// Lists the bytes the framer must look at: the mark that both framing tags
// hold (kTagMark), and zero bytes. Pure functions, one chosen per owner for the
// CPU it runs on; any thread.
#ifndef FRAMING_MARK_SCAN_H_
#define FRAMING_MARK_SCAN_H_

#include <cstddef>
#include <cstdint>

// The most bytes one call indexes, and the room its output needs.
constexpr size_t kMarkSpan = 1024;
constexpr size_t kMarkRoom = kMarkSpan + 64;

// Writes to offsets[0..n), ascending, the offset from `from` of every byte
// in [from, from + length) that is kTagMark or zero, and returns n; may write
// beyond n, up to kMarkRoom entries. REQUIRES: length <= kMarkSpan.
using MarkScan = size_t (*)(const char* from, size_t length, uint16_t* offsets);

// The fastest scan for this CPU: the widest vectors it reports at run time.
MarkScan BestMarkScan();

// Test seams: every scan of this build, for comparing them with each other
// (the benchmarks name the best one by them too).
MarkScan PlainMarkScanForTest();
MarkScan Sse2MarkScanForTest();  // null when the build or the CPU lacks SSE2
MarkScan Avx2MarkScanForTest();  // null when the build or the CPU lacks AVX2

#endif  // FRAMING_MARK_SCAN_H_
