/*
 * Lists where a stretch of bytes holds kTagMark or zero, as ascending 16-bit offsets and their
 * count. Three forms share that contract: a byte loop, one for SSE2 in blocks of 32 bytes and one
 * for AVX2 in blocks of 64. The vector forms compare each block into a mask with one bit per byte,
 * and an append step turns the set bits into offsets. A stretch shorter than one block goes to the
 * next narrower form.
 */
#include "framing/mark_scan.h"

#include "framing/frame_tags.h"
#include "sysutils/cpu_vectors.h"

#if defined(MDS_HAVE_X86_TARGETS)
#include <immintrin.h>
#endif

namespace {

// Indexes [from + start, from + length) a byte at a time.
size_t IndexPlain(const char* from, size_t start, size_t length,
                  uint16_t* offsets, size_t count) {
  for (size_t i = start; i < length; ++i) {
    if (from[i] == kTagMark || from[i] == '\0') {
      offsets[count++] = static_cast<uint16_t>(i);
    }
  }
  return count;
}

size_t ScanPlain(const char* from, size_t length, uint16_t* offsets) {
  return IndexPlain(from, 0, length, offsets, 0);
}

#if defined(MDS_HAVE_X86_TARGETS)
MDS_TARGET_SSE2 inline uint32_t MarksSse2(const char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(kTagMark)),
                                    _mm_cmpeq_epi8(v, _mm_setzero_si128()));
  return static_cast<uint32_t>(_mm_movemask_epi8(hits));
}

MDS_TARGET_SSE2 inline uint32_t BlockSse2(const char* p) {
  // Byte p + k lands in bit k: the first 16 bytes fill the low half and the shift moves the others
  // up, since << binds tighter than |.
  return MarksSse2(p) | MarksSse2(p + 16) << 16;
}

MDS_TARGET_SSE2 inline size_t AppendSse2(uint32_t mask, size_t at,
                                         uint16_t* offsets, size_t count) {
  // mask & (mask - 1) clears the lowest set bit, so offsets come out ascending: mask 0b101000 at
  // 32 gives 35, then 37.
  for (; mask != 0; mask &= mask - 1) {
    offsets[count++] = static_cast<uint16_t>(at + __builtin_ctz(mask));
  }
  return count;
}

MDS_TARGET_SSE2 size_t ScanSse2(const char* from, size_t length,
                                uint16_t* offsets) {
  // The overlapping last block needs 32 bytes before the end, or it would start ahead of from.
  if (length < 32) return IndexPlain(from, 0, length, offsets, 0);
  size_t count = 0;
  size_t i = 0;
  for (; length - i >= 32; i += 32) {
    count = AppendSse2(BlockSse2(from + i), i, offsets, count);
  }
  if (i == length) return count;
  // The last block ends at the end; its bytes seen already are shifted out.
  const size_t seen = 32 - (length - i);
  // With length 40, i is 32 and seen 24: the block covers bytes 8 to 39, and the shift puts byte
  // 32 at bit 0. seen stays within 1 to 31, as i == length has returned.
  return AppendSse2(BlockSse2(from + length - 32) >> seen, i, offsets, count);
}

MDS_TARGET_AVX2 __attribute__((always_inline)) inline uint32_t MarksAvx2(
    const char* p) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i hits =
      _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(kTagMark)),
                      _mm256_cmpeq_epi8(v, _mm256_setzero_si256()));
  return static_cast<uint32_t>(_mm256_movemask_epi8(hits));
}

// Text holds a mark every few dozen bytes: two offsets are written per block
// without asking whether they exist, so that only rare crowded blocks branch.
MDS_TARGET_AVX2 __attribute__((always_inline)) inline size_t AppendAvx2(
    uint64_t mask, size_t at, uint16_t* offsets, size_t count) {
  constexpr uint64_t kStop = uint64_t{1} << 63;  // keeps ctz defined
  const size_t found = static_cast<size_t>(__builtin_popcountll(mask));
  // With one mark at bit 5 and at 64, this writes 69 and the second store writes 127, which lies
  // beyond the returned count.
  offsets[count] = static_cast<uint16_t>(at + __builtin_ctzll(mask | kStop));
  mask &= mask - 1;
  offsets[count + 1] =
      static_cast<uint16_t>(at + __builtin_ctzll(mask | kStop));
  if (found > 2) {
    mask &= mask - 1;
    for (size_t k = count + 2; mask != 0; ++k) {
      offsets[k] = static_cast<uint16_t>(at + __builtin_ctzll(mask));
      mask &= mask - 1;
    }
  }
  return count + found;
}

MDS_TARGET_AVX2 __attribute__((always_inline)) inline uint64_t BlockAvx2(
    const char* p) {
  // The cast comes before the shift because shifting a 32-bit value by 32 is undefined.
  return MarksAvx2(p) | static_cast<uint64_t>(MarksAvx2(p + 32)) << 32;
}

MDS_TARGET_AVX2 size_t ScanAvx2(const char* from, size_t length,
                                uint16_t* offsets) {
  if (length < 64) return ScanSse2(from, length, offsets);
  size_t count = 0;
  size_t i = 0;
  for (; length - i >= 64; i += 64) {
    count = AppendAvx2(BlockAvx2(from + i), i, offsets, count);
  }
  if (i == length) return count;
  // The last block ends at the end; its bytes seen already are shifted out.
  const size_t seen = 64 - (length - i);
  return AppendAvx2(BlockAvx2(from + length - 64) >> seen, i, offsets, count);
}

constexpr ScanForms<MarkScan> kForms = {ScanPlain, ScanSse2, ScanAvx2};
#else
constexpr ScanForms<MarkScan> kForms = {ScanPlain, nullptr, nullptr};
#endif

}  // namespace

MarkScan BestMarkScan() { return BestForm(kForms); }
MarkScan PlainMarkScanForTest() { return kForms.plain; }
MarkScan Sse2MarkScanForTest() { return FormFor(kForms, VectorSet::kSse2); }
MarkScan Avx2MarkScanForTest() { return FormFor(kForms, VectorSet::kAvx2); }
