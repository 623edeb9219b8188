// Finds where the tags of a message may start, a span at a time, for the
// element readers: one form per instruction set, the widest the CPU runs
// chosen at run time. Header only, so that the form inlines into the loop
// where the build allows; pure functions, any thread.
#ifndef FRAMING_TAG_SCAN_H_
#define FRAMING_TAG_SCAN_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sysutils/cpu_vectors.h"

#if defined(MDS_HAVE_X86_TARGETS)
#include <emmintrin.h>
#endif

// The byte every tag the element readers look for starts with.
inline constexpr char kTagStart = '<';

// The most bytes one scan looks at: one bit of its result each.
constexpr size_t kTagSpan = 32;

// Each form returns a mask holding bit i for each i < min(length, kTagSpan)
// where from[i] is kTagStart, and reads no byte at or beyond from + length.
inline uint32_t TagStartsPlain(const char* from, size_t length) {
  const size_t span = length < kTagSpan ? length : kTagSpan;
  uint32_t mask = 0;
  for (size_t i = 0; i < span; ++i) {
    mask |= static_cast<uint32_t>(from[i] == kTagStart) << i;
  }
  return mask;
}

#if defined(MDS_HAVE_X86_TARGETS)
MDS_TARGET_SSE2 inline uint32_t TagStartsIn16Sse2(const char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return static_cast<uint32_t>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(kTagStart))));
}

// REQUIRES: CpuRuns(VectorSet::kSse2).
MDS_TARGET_SSE2 inline uint32_t TagStartsSse2(const char* from, size_t length) {
  if (length >= kTagSpan) {
    return TagStartsIn16Sse2(from) | TagStartsIn16Sse2(from + 16) << 16;
  }
  if (length < 16) return TagStartsPlain(from, length);
  // The second half ends at the end; its bytes seen already are shifted out.
  return TagStartsIn16Sse2(from) |
         TagStartsIn16Sse2(from + length - 16) >> (kTagSpan - length) << 16;
}
#endif

// Calls visit(i) for each kTagStart of text, in order, until visit returns
// false, finding them with the form Scan.
template <uint32_t (*Scan)(const char*, size_t), typename Visit>
void ForEachTagStartBy(std::string_view text, Visit&& visit) {
  for (size_t i = 0; i < text.size(); i += kTagSpan) {
    for (uint32_t mask = Scan(text.data() + i, text.size() - i); mask != 0;
         mask &= mask - 1) {
      if (!visit(i + static_cast<size_t>(__builtin_ctz(mask)))) return;
    }
  }
}

// The same with the widest form this CPU runs.
template <typename Visit>
void ForEachTagStart(std::string_view text, Visit&& visit) {
#if defined(MDS_HAVE_X86_TARGETS)
  if (CpuRuns(VectorSet::kSse2)) {
    ForEachTagStartBy<TagStartsSse2>(text, visit);
    return;
  }
#endif
  ForEachTagStartBy<TagStartsPlain>(text, visit);
}

#endif  // FRAMING_TAG_SCAN_H_
