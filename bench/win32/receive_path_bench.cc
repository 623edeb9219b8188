// The receive path's in-process figures in the 32-bit Windows build, run
// under wine: the same cases as framing_bench, timed by InterleavedRuns.
// Appends the table rows, named with "win32: " in front, to the --rows file.
//   receive_path_bench --rows=FILE
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/interleaved_runs.h"
#include "bench/receive_path.h"

namespace {

constexpr int kRepetitions = 7;
constexpr double kMinSeconds = 0.1;
constexpr uint32_t kSeed = 1;

// Keeps a result alive without a Google Benchmark DoNotOptimize.
template <typename T>
void Keep(const T& value) {
  // The empty assembly takes value as an input and claims to touch memory, so the compiler cannot
  // drop the call that produced it.
  asm volatile("" : : "g"(value) : "memory");
}

}  // namespace

int main(int argc, char** argv) {
  std::string rows_path;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--rows=", 7) == 0) rows_path = argv[i] + 7;
  }
  if (rows_path.empty()) {
    std::fprintf(stderr, "usage: receive_path_bench --rows=FILE\n");
    return 2;
  }
  ReceivePathCases cases;
  InterleavedRuns runs;
  bool agreed = true;
  for (size_t read : ReceivePathCases::kReadSizes) {
    // read is captured by value because the loop variable is gone by the time Run calls the case;
    // cases and agreed live until main returns.
    runs.Add("frame/" + std::to_string(read), [&cases, &agreed,
                                               read](int64_t n) {
      StreamFramer framer(kReceiveBufferSize);
      for (int64_t i = 0; i < n; ++i) {
        // The comparison stands before agreed so that && still runs FrameCorpus after a mismatch;
        // the other way round, one failure would leave empty loops being timed.
        agreed =
            cases.FrameCorpus(&framer, read) == cases.corpus_frames() && agreed;
      }
    });
  }
  runs.Add("scan", [&cases](int64_t n) {
    for (int64_t i = 0; i < n; ++i) Keep(cases.ScanCorpus());
  });
  runs.Add("parse", [&cases](int64_t n) {
    for (int64_t i = 0; i < n; ++i) {
      int32_t channel = 0;
      Keep(ReceivePathCases::Parse(cases.Message(static_cast<size_t>(i)),
                                   &channel));
      Keep(channel);
    }
  });
  runs.Add("find", [&cases](int64_t n) {
    for (int64_t i = 0; i < n; ++i) {
      Keep(
          ReceivePathCases::FindChannel(cases.Message(static_cast<size_t>(i))));
    }
  });
  size_t routed = 0;
  int64_t route_calls = 0;
  runs.Add("route", [&cases, &routed, &route_calls](int64_t n) {
    std::vector<int64_t> targets;
    for (int64_t i = 0; i < n; ++i) {
      routed += cases.Route(cases.Message(static_cast<size_t>(i)), &targets);
      Keep(targets.data());
    }
    // Adds up the iterations of every call, whose sizes may differ: calls of 100 and 400 must
    // bring routed to 500, one per message.
    route_calls += n;
  });
  runs.Run(kRepetitions, kMinSeconds, kSeed);
  // Checked before the rows are appended, so a disagreement leaves the file alone. size_t has 32
  // bits in this build, and the cast wraps route_calls just as routed wraps.
  if (!agreed || routed != static_cast<size_t>(route_calls)) {
    std::fprintf(stderr,
                 "receive_path_bench: the cases disagree with their "
                 "baselines\n");
    return 1;
  }

  ReceivePathFigures f;
  const double bytes = static_cast<double>(cases.corpus().size());
  const double frames = static_cast<double>(cases.corpus_frames());
  for (size_t i = 0; i < 2; ++i) {
    const double ns = runs.MedianNs(
        "frame/" + std::to_string(ReceivePathCases::kReadSizes[i]));
    // One iteration covers the whole corpus, so 1,000,000 bytes in a median of 500,000 ns give 2e9
    // bytes per second.
    f.framer_bytes_per_s[i] = bytes / ns * 1e9;
    f.framer_frames_per_s[i] = frames / ns * 1e9;
  }
  f.scan_bytes_per_s = bytes / runs.MedianNs("scan") * 1e9;
  f.scan_frames_per_s = frames / runs.MedianNs("scan") * 1e9;
  // These three cases handle one message per iteration, so the median is already the time per
  // message.
  f.route_ns = runs.MedianNs("route");
  f.parse_ns = runs.MedianNs("parse");
  f.find_channel_ns = runs.MedianNs("find");
  if (!AppendBenchRows(rows_path, ReceivePathRows(f, "win32: "))) {
    std::fprintf(stderr, "receive_path_bench: cannot write %s\n",
                 rows_path.c_str());
    return 1;
  }
  std::printf("receive_path_bench: framer scan %s\n", FramerScanName());
  return 0;
}
