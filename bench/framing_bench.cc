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

#include "bench/bench_message.h"
#include "bench/bench_row.h"
#include "plugin/metadata_channel.h"
#include "sysutils/critical_section.h"
#include "veduri/lpr_event.h"
#include "veduri/lpr_route_table.h"
#include "veduri/model_settings.h"
#include "veduri/stream_framer.h"

namespace {

constexpr int32_t kWatchDogEvery = 50;
constexpr size_t kMessageSetSize = 64;  // routing cycles through these

// Built on the first call and then shared. Both framing benchmarks fetch it before their timed
// loops, which keeps the building out of the figures.
const std::string& Corpus() {
  static const std::string corpus =
      BuildPlateCorpus(kReceiveBufferSize, kWatchDogEvery);
  return corpus;
}

const std::vector<std::string>& MessageSet() {
  // The first argument cycles through 1 to 16: i = 0 gives 1, i = 15 gives 16 and i = 16 gives 1
  // again. BM_RouteMessage sets up channels for these same 16 numbers and must change along with
  // this range.
  static const std::vector<std::string> messages = [] {
    BenchMessageMaker maker(7);
    std::vector<std::string> made;
    for (size_t i = 0; i < kMessageSetSize; ++i) {
      made.push_back(
          maker.MakePlate(static_cast<int32_t>(i % 16 + 1), MonotonicNs()));
    }
    return made;
  }();
  return messages;
}

// frames is the count for one pass over the corpus, not a running total, because it is multiplied
// by the iterations here. Call it after the timed loop, when the iteration count is final.
void SetThroughput(benchmark::State& state, size_t frames) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(Corpus().size()));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(frames));
}

// The receiver's way: each read lands in Space() and is committed; a read
// stands for one recv of at most `read` bytes.
void BM_FramerCommit(benchmark::State& state) {
  const std::string& corpus = Corpus();
  const size_t expected = CountFramesByMemmem(corpus.data(), corpus.size());
  const size_t read_size = static_cast<size_t>(state.range(0));
  // One framer serves every iteration, so whatever it still holds after a pass carries into the
  // next one. The total check below therefore covers these seams too.
  StreamFramer framer(kReceiveBufferSize);
  size_t frames = 0;
  size_t bytes_seen = 0;
  auto handler = [&frames, &bytes_seen](const char*, size_t length) {
    ++frames;
    bytes_seen += length;
  };
  for (auto _ : state) {
    size_t taken = 0;
    while (taken < corpus.size()) {
      // A read is cut to the free space and to what remains of the corpus: with 1448-byte reads
      // and 1000 bytes left, the chunk is 1000. The loop advances only while SpaceSize() is above
      // zero.
      const size_t chunk =
          std::min({read_size, framer.SpaceSize(), corpus.size() - taken});
      std::memcpy(framer.Space(), corpus.data() + taken, chunk);
      framer.Commit(chunk, handler);
      taken += chunk;
    }
    benchmark::DoNotOptimize(bytes_seen);
  }
  // A mismatch marks the run as failed, so RowCollector leaves it out and its table figures become
  // NAN.
  if (frames != expected * static_cast<size_t>(state.iterations())) {
    state.SkipWithError("the framer and the memmem scan disagree");
  }
  SetThroughput(state, expected);
}
// The argument name and values form the run names, such as BM_FramerCommit/read:1448, that
// MakeRows looks up. Change them in both places.
BENCHMARK(BM_FramerCommit)->ArgName("read")->Arg(262144)->Arg(1448);

void BM_MemmemScan(benchmark::State& state) {
  const std::string& corpus = Corpus();
  const size_t expected = CountFramesByMemmem(corpus.data(), corpus.size());
  for (auto _ : state) {
    size_t frames = CountFramesByMemmem(corpus.data(), corpus.size());
    benchmark::DoNotOptimize(frames);
  }
  SetThroughput(state, expected);
}
BENCHMARK(BM_MemmemScan);

void BM_ParseChannelAndPostId(benchmark::State& state) {
  const std::vector<std::string>& messages = MessageSet();
  size_t i = 0;
  for (auto _ : state) {
    int32_t channel = 0;
    // As the model asks: the PostId's presence only.
    const bool found = ParseChannelAndPostId(messages[i++ % kMessageSetSize],
                                             &channel, nullptr);
    benchmark::DoNotOptimize(found);
    benchmark::DoNotOptimize(channel);
  }
}
BENCHMARK(BM_ParseChannelAndPostId);

void BM_MemmemChannel(benchmark::State& state) {
  const std::vector<std::string>& messages = MessageSet();
  size_t i = 0;
  for (auto _ : state) {
    const std::string& m = messages[i++ % kMessageSetSize];
    const void* found = memmem(m.data(), m.size(), "<channel>", 9);
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_MemmemChannel);

// The model's routing of one message: the elements, then, under the model's
// lock, the targets among 16 top-level channels answering to 1 to 16, from
// the route table that the model rebuilds when channels change.
void BM_RouteMessage(benchmark::State& state) {
  const std::vector<std::string>& messages = MessageSet();
  std::vector<CMetadataChannel> channels(16);
  for (size_t c = 0; c < channels.size(); ++c) {
    // Channel c = 0 gets id 101 and answers to "1"; c = 15 gets id 116 and answers to "16". As ids
    // and message numbers never coincide, a lookup by id would find no target and fail the check
    // below.
    channels[c].SetId(static_cast<int64_t>(101 + c));
    channels[c].SetTypeId(kPlateChannelType);
    channels[c].SetSettings({{kGlobalIdSetting, std::to_string(c + 1)}});
  }
  SysUtils::CriticalSection model_lock;
  LprRouteTable routes;
  routes.Rebuild(channels);
  std::vector<int64_t> targets;
  size_t routed = 0;
  size_t i = 0;
  for (auto _ : state) {
    int32_t number = 0;
    if (!ParseChannelAndPostId(messages[i++ % kMessageSetSize], &number,
                               nullptr)) {
      continue;
    }
    // clear() keeps the capacity, so later iterations need not allocate again.
    targets.clear();
    {
      // No other thread takes this lock, so the figure includes an uncontended acquire and
      // release. The inner braces end the hold before the counting.
      SysUtils::ScopedLock lock(&model_lock);
      routes.CollectTargets(number, &targets);
    }
    routed += targets.size();
    benchmark::DoNotOptimize(targets.data());
  }
  if (routed != static_cast<size_t>(state.iterations())) {
    state.SkipWithError("a message did not reach exactly one channel");
  }
}
BENCHMARK(BM_RouteMessage);

// What one benchmark measured.
struct Measured {
  // NAN marks a figure that was not measured; it survives the unit division in MakeRows, where a
  // zero would pass for a result.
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
      // run_name carries no aggregate suffix, so the median and its repetitions share one key.
      const std::string name = run.run_name.str();
      // With three repetitions, each plain run overwrites the one before, mean and stddev are
      // skipped, and the median replaces the last. Once a median is in, plain runs of that name no
      // longer count.
      if (!median &&
          (run.run_type != Run::RT_Iteration || medians_.count(name) != 0)) {
        continue;
      }
      if (median) medians_.insert(name);
      Measured m;
      // The adjusted time is in the run's own unit; dividing by the multiplier gives seconds. A
      // run of 0.25 us becomes 0.25 / 1e6 * 1e9 = 250 ns.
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

// A benchmark that was filtered out or failed still gets its row, with NAN from Get. MB is
// decimal: 2.5e9 bytes per second becomes 2500.
std::vector<BenchRow> MakeRows(const RowCollector& c) {
  const Measured scan = c.Get("BM_MemmemScan");
  const char* kScan = "bare memmem scan, same buffer";
  std::vector<BenchRow> rows;
  for (const char* read : {"262144", "1448"}) {
    const Measured framer = c.Get(std::string("BM_FramerCommit/read:") + read);
    const std::string what = std::string("framing (StreamFramer, ") + read +
                             " B reads into Space + Commit)";
    rows.push_back({what, framer.bytes_per_second / 1e6, "MB/s", kScan,
                    scan.bytes_per_second / 1e6});
    rows.push_back(
        {what, framer.items_per_second, "msg/s", kScan, scan.items_per_second});
  }
  rows.push_back({"routing (parse, lock, CollectTargets of 16 channels)",
                  c.Get("BM_RouteMessage").ns_per_iteration, "ns/msg",
                  "element parsing alone",
                  c.Get("BM_ParseChannelAndPostId").ns_per_iteration});
  rows.push_back({"element parsing (ParseChannelAndPostId)",
                  c.Get("BM_ParseChannelAndPostId").ns_per_iteration, "ns/msg",
                  "memmem of <channel>",
                  c.Get("BM_MemmemChannel").ns_per_iteration});
  return rows;
}

// Takes --rows=PATH out of the arguments, leaving the rest to the library.
std::string TakeRowsFlag(int* argc, char** argv) {
  constexpr const char* kFlag = "--rows=";
  std::string path;
  int kept = 1;
  // Compacts argv in place: kept never exceeds i, so no unread argument is overwritten. With
  // several flags the last wins, and an absent or empty one yields an empty path, for which main
  // writes no rows.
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
  // This must come first, because ReportUnrecognizedArguments would reject --rows and end the
  // program.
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
