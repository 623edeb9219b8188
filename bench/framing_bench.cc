// In-process figures of the receive path: framing throughput and routing cost
// per message, each run beside its baseline. Besides Google Benchmark's own
// output, --rows=PATH appends the table rows (bench_row.h) to PATH.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bench/bench_row.h"
#include "bench/receive_path.h"

namespace {

ReceivePathCases& Cases() {
  static ReceivePathCases cases;
  return cases;
}

void SetThroughput(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(Cases().corpus().size()));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(Cases().corpus_frames()));
}

void BM_FramerCommit(benchmark::State& state) {
  StreamFramer framer(kReceiveBufferSize);
  size_t frames = 0;
  for (auto _ : state) {
    frames += Cases().FrameCorpus(&framer, static_cast<size_t>(state.range(0)));
    benchmark::DoNotOptimize(frames);
  }
  if (frames !=
      Cases().corpus_frames() * static_cast<size_t>(state.iterations())) {
    state.SkipWithError("the framer and the memmem scan disagree");
  }
  SetThroughput(state);
}
BENCHMARK(BM_FramerCommit)
    ->ArgName("read")
    ->Arg(ReceivePathCases::kReadSizes[0])
    ->Arg(ReceivePathCases::kReadSizes[1]);

void BM_MemmemScan(benchmark::State& state) {
  for (auto _ : state) {
    size_t frames = Cases().ScanCorpus();
    benchmark::DoNotOptimize(frames);
  }
  SetThroughput(state);
}
BENCHMARK(BM_MemmemScan);

void BM_ParseChannelAndPostId(benchmark::State& state) {
  const ReceivePathCases& cases = Cases();
  size_t i = 0;
  for (auto _ : state) {
    int32_t channel = 0;
    const bool found = ReceivePathCases::Parse(cases.Message(i++), &channel);
    benchmark::DoNotOptimize(found);
    benchmark::DoNotOptimize(channel);
  }
}
BENCHMARK(BM_ParseChannelAndPostId);

void BM_MemmemChannel(benchmark::State& state) {
  const ReceivePathCases& cases = Cases();
  size_t i = 0;
  for (auto _ : state) {
    const char* found = ReceivePathCases::FindChannel(cases.Message(i++));
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_MemmemChannel);

void BM_RouteMessage(benchmark::State& state) {
  ReceivePathCases& cases = Cases();
  std::vector<int64_t> targets;
  size_t routed = 0;
  size_t i = 0;
  for (auto _ : state) {
    routed += cases.Route(cases.Message(i++), &targets);
    benchmark::DoNotOptimize(targets.data());
  }
  if (routed != static_cast<size_t>(state.iterations())) {
    state.SkipWithError("a message did not reach exactly one channel");
  }
}
BENCHMARK(BM_RouteMessage);

// What one benchmark measured.
struct Measured {
  double ns_per_iteration = NAN;
  double bytes_per_second = NAN;
  double items_per_second = NAN;
};

// Google Benchmark's console output, plus every run kept by name.
class RowCollector : public benchmark::ConsoleReporter {
 public:
  // Plain text: the output goes to a log file.
  RowCollector() : ConsoleReporter(OO_Tabular) {}

  // With repetitions the median stands for the benchmark, else its one run.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median =
          run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      const std::string name = run.run_name.str();
      if (!median &&
          (run.run_type != Run::RT_Iteration || medians_.count(name) != 0)) {
        continue;
      }
      if (median) medians_.insert(name);
      Measured m;
      m.ns_per_iteration = run.GetAdjustedRealTime() /
                           benchmark::GetTimeUnitMultiplier(run.time_unit) *
                           1e9;
      m.bytes_per_second = Counter(run, "bytes_per_second");
      m.items_per_second = Counter(run, "items_per_second");
      measured_[name] = m;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  Measured Get(const std::string& name) const {
    auto it = measured_.find(name);
    return it == measured_.end() ? Measured() : it->second;
  }

 private:
  static double Counter(const Run& run, const char* name) {
    auto it = run.counters.find(name);
    return it == run.counters.end() ? NAN : it->second.value;
  }

  std::map<std::string, Measured> measured_;
  std::set<std::string> medians_;
};

std::vector<BenchRow> MakeRows(const RowCollector& c) {
  ReceivePathFigures f;
  for (size_t i = 0; i < 2; ++i) {
    const Measured framer =
        c.Get("BM_FramerCommit/read:" +
              std::to_string(ReceivePathCases::kReadSizes[i]));
    f.framer_bytes_per_s[i] = framer.bytes_per_second;
    f.framer_frames_per_s[i] = framer.items_per_second;
  }
  const Measured scan = c.Get("BM_MemmemScan");
  f.scan_bytes_per_s = scan.bytes_per_second;
  f.scan_frames_per_s = scan.items_per_second;
  f.route_ns = c.Get("BM_RouteMessage").ns_per_iteration;
  f.parse_ns = c.Get("BM_ParseChannelAndPostId").ns_per_iteration;
  f.find_channel_ns = c.Get("BM_MemmemChannel").ns_per_iteration;
  return ReceivePathRows(f, "");
}

// Takes --rows=PATH out of the arguments, leaving the rest to the library.
std::string TakeRowsFlag(int* argc, char** argv) {
  constexpr const char* kFlag = "--rows=";
  std::string path;
  int kept = 1;
  for (int i = 1; i < *argc; ++i) {
    if (std::strncmp(argv[i], kFlag, std::strlen(kFlag)) == 0) {
      path = argv[i] + std::strlen(kFlag);
    } else {
      argv[kept++] = argv[i];
    }
  }
  *argc = kept;
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string rows_path = TakeRowsFlag(&argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RowCollector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();
  if (!rows_path.empty() && !AppendBenchRows(rows_path, MakeRows(collector))) {
    std::fprintf(stderr, "framing_bench: cannot write %s\n", rows_path.c_str());
    return 1;
  }
  return 0;
}
