/*
 * Builds the plate messages of the benchmarks and reads their PostId number and send time back
 * out. MakePlate splices varying elements and the caller's send time into the text of
 * PlateMessageMaker; ReadSequenceAndSentNs finds both numbers again by their tags. A receiver
 * subtracts the send time from its own MonotonicNs, so both ends must use this clock.
 */
#include "bench/bench_message.h"

#include <cstring>
#include <ctime>
#include <string_view>

namespace {

constexpr const char* kDirections[] = {"Approach", "Leave"};
constexpr const char* kCountries[] = {"I", "D", "F", "CH", "A"};

// The digits after `tag` in text, or false when the tag is missing.
bool ReadNumberAfter(const char* text, size_t length, std::string_view tag,
                     int64_t* number) {
  const char* found = FindBytes(text, length, tag.data(), tag.size());
  if (found == nullptr) return false;
  const char* digits = found + tag.size();
  const char* end = text + length;
  int64_t value = 0;
  const char* p = digits;
  // Leading zeros fall away: "000012<" runs through 0, 0, 0, 0, 1 and 12, then stops at '<'.
  for (; p < end && *p >= '0' && *p <= '9'; ++p)
    value = value * 10 + (*p - '0');
  // A tag with no digit behind it counts as missing, and *number stays as it was.
  if (p == digits) return false;
  *number = value;
  return true;
}

}  // namespace

int64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

BenchMessageMaker::BenchMessageMaker(uint32_t seed)
    : plates_(seed), state_(seed * 2654435761u + 1) {}

std::string BenchMessageMaker::MakePlate(int32_t channel, int64_t sent_ns) {
  state_ = state_ * 1664525u + 1013904223u;  // small LCG: varied, repeatable
  // Drops the low 8 bits, which repeat after short periods in a generator modulo a power of two.
  const uint32_t r = state_ >> 8;
  std::string message = plates_.MakePlate(channel);
  const size_t close = message.rfind(kCloseTag);
  std::string extra = "<Country>" + std::string(kCountries[r % 5]) +
                      "</Country><Direction>" + kDirections[(r >> 3) & 1] +
                      "</Direction><Speed>" + std::to_string(20 + r % 90) +
                      "</Speed><SentNs>" + std::to_string(sent_ns) +
                      "</SentNs>";
  // Goes in before the closing tag, so a framer still sees one frame.
  message.insert(close, extra);
  return message;
}

std::string BuildPlateCorpus(size_t max_bytes, int32_t watchdog_every) {
  BenchMessageMaker maker(42);
  const std::string keep_alive = PlateMessageMaker::KeepAlive();
  std::string corpus;
  for (int32_t n = 0;; ++n) {
    // With watchdog_every 3, n = 3, 7 and 11 become WatchDogs. They use up an n too, so the plates
    // skip channels 4, 8 and 12.
    const std::string next =
        (watchdog_every > 0 && n % (watchdog_every + 1) == watchdog_every)
            ? keep_alive
            : maker.MakePlate(n % 16 + 1, MonotonicNs());
    if (corpus.size() + next.size() > max_bytes) break;
    corpus += next;
  }
  return corpus;
}

size_t CountFramesByMemmem(const char* data, size_t length) {
  size_t frames = 0;
  ScanFramesByMemmem(data, length,
                     [&frames](const char*, size_t) { ++frames; });
  return frames;
}

bool ReadSequenceAndSentNs(const char* text, size_t length, int64_t* sequence,
                           int64_t* sent_ns) {
  return ReadNumberAfter(text, length, "<PostId>P-", sequence) &&
         ReadNumberAfter(text, length, "<SentNs>", sent_ns);
}
