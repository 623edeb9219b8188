// The receive path's in-process cases, shared by the Linux benchmark (Google
// Benchmark) and the Windows one (interleaved_runs.h): framing a corpus in
// reads of a given size, parsing and routing one message, and the bare
// baselines of each. One instance per benchmark thread.
#ifndef BENCH_RECEIVE_PATH_H_
#define BENCH_RECEIVE_PATH_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_message.h"
#include "bench/bench_row.h"
#include "framing/lpr_event.h"
#include "framing/stream_framer.h"
#include "plugin/metadata_channel.h"
#include "sysutils/critical_section.h"
#include "veduri/lpr_route_table.h"

class ReceivePathCases {
 public:
  static constexpr size_t kRouteChannels = 16;
  static constexpr size_t kMessageSetSize = 64;  // a power of two: no divide
  static constexpr size_t kReadSizes[] = {262144, 1448};

  ReceivePathCases();
  ReceivePathCases(const ReceivePathCases&) = delete;
  ReceivePathCases& operator=(const ReceivePathCases&) = delete;

  const std::string& corpus() const { return corpus_; }
  size_t corpus_frames() const { return corpus_frames_; }

  // The receiver's way: each read lands in Space() and is committed; a read
  // stands for one recv of at most `read_size` bytes. Returns the frames.
  size_t FrameCorpus(StreamFramer* framer, size_t read_size) const {
    size_t frames = 0;
    auto handler = [&frames](const char*, size_t) { ++frames; };
    size_t taken = 0;
    while (taken < corpus_.size()) {
      const size_t chunk =
          std::min({read_size, framer->SpaceSize(), corpus_.size() - taken});
      std::memcpy(framer->Space(), corpus_.data() + taken, chunk);
      framer->Commit(chunk, handler);
      taken += chunk;
    }
    return frames;
  }

  size_t ScanCorpus() const {
    return CountFramesByMemmem(corpus_.data(), corpus_.size());
  }

  // The messages the per-message cases cycle through.
  const std::string& Message(size_t i) const {
    return messages_[i % kMessageSetSize];
  }

  // As the model asks: the PostId's presence only.
  static bool Parse(const std::string& message, int32_t* channel) {
    return ParseChannelAndPostId(message, channel, nullptr);
  }

  static const char* FindChannel(const std::string& message) {
    return FindBytes(message.data(), message.size(), "<channel>", 9);
  }

  // The model's routing of one message: the elements, then, under the
  // model's lock, the targets among 16 top-level channels answering to 1 to
  // 16, from the route table the model rebuilds when channels change.
  // Returns the number of targets.
  size_t Route(const std::string& message, std::vector<int64_t>* targets) {
    int32_t number = 0;
    if (!ParseChannelAndPostId(message, &number, nullptr)) return 0;
    targets->clear();
    {
      SysUtils::ScopedLock lock(&model_lock_);
      routes_.CollectTargets(number, targets);
    }
    return targets->size();
  }

 private:
  const std::string corpus_;
  const size_t corpus_frames_;
  std::vector<std::string> messages_;
  SysUtils::CriticalSection model_lock_;
  LprRouteTable routes_;
};

// What the cases measured, per platform run.
struct ReceivePathFigures {
  double framer_bytes_per_s[2] = {NAN, NAN};  // by kReadSizes order
  double framer_frames_per_s[2] = {NAN, NAN};
  double scan_bytes_per_s = NAN;
  double scan_frames_per_s = NAN;
  double route_ns = NAN;
  double parse_ns = NAN;
  double find_channel_ns = NAN;
};

// "AVX2", "SSE2" or "plain": the scan the framer runs on this CPU.
const char* FramerScanName();

// The table rows, each figure's name after `prefix` ("" or "win32: ").
std::vector<BenchRow> ReceivePathRows(const ReceivePathFigures& f,
                                      const std::string& prefix);

#endif  // BENCH_RECEIVE_PATH_H_
