// The plate messages the benchmarks send and frame: the substitute server's
// plate text with the further elements a real camera adds, and a monotonic
// send time. One maker per thread.
#ifndef BENCH_BENCH_MESSAGE_H_
#define BENCH_BENCH_MESSAGE_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "bench/byte_search.h"
#include "framing/frame_tags.h"
#include "server/plate_message.h"

// CLOCK_MONOTONIC in nanoseconds; comparable across the processes of a host.
int64_t MonotonicNs();

class BenchMessageMaker {
 public:
  explicit BenchMessageMaker(uint32_t seed);
  BenchMessageMaker(const BenchMessageMaker&) = delete;
  BenchMessageMaker& operator=(const BenchMessageMaker&) = delete;

  // A plate message for `channel` of about 260 bytes, ending in CRLF, that
  // carries "<SentNs>sent_ns</SentNs>"; PostIds count up from P-000001.
  std::string MakePlate(int32_t channel, int64_t sent_ns);

 private:
  PlateMessageMaker plates_;
  uint32_t state_;  // picks the varying extra elements
};

// Whole messages, round robin over channels 1 to 16 with a WatchDog after
// every `watchdog_every` plates, up to at most `max_bytes` bytes.
std::string BuildPlateCorpus(size_t max_bytes, int32_t watchdog_every);

// A bare memmem framer (FindBytes): calls handler(const char* data, size_t
// length) for each kOpenTag through the first kCloseTag after it, and returns
// how many leading bytes are used up; the rest may begin a frame that a later
// read completes.
template <typename Handler>
size_t ScanFramesByMemmem(const char* data, size_t length, Handler&& handler) {
  constexpr size_t kOpenSize = kOpenTag.size();
  constexpr size_t kCloseSize = kCloseTag.size();
  const char* cursor = data;
  const char* const end = data + length;
  for (;;) {
    const char* open = FindBytes(cursor, static_cast<size_t>(end - cursor),
                                 kOpenTag.data(), kOpenSize);
    if (open == nullptr) {
      // Keeps what could be the start of an opening tag.
      const size_t left = static_cast<size_t>(end - cursor);
      return length - (left < kOpenSize ? left : kOpenSize - 1);
    }
    const char* after_open = open + kOpenSize;
    const char* close =
        FindBytes(after_open, static_cast<size_t>(end - after_open),
                  kCloseTag.data(), kCloseSize);
    if (close == nullptr) return static_cast<size_t>(open - data);
    cursor = close + kCloseSize;
    handler(open, static_cast<size_t>(cursor - open));
  }
}

// The number of frames ScanFramesByMemmem finds.
size_t CountFramesByMemmem(const char* data, size_t length);

// Reads the number of the PostId "P-<n>" and the SentNs element of one
// message; false when either is missing.
bool ReadSequenceAndSentNs(const char* text, size_t length, int64_t* sequence,
                           int64_t* sent_ns);

#endif  // BENCH_BENCH_MESSAGE_H_
