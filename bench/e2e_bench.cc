// End-to-end figures through the plug-in shared library, loaded with dlopen
// and driven through the host interface only, against the substitute server
// on loopback; each figure beside a minimal POSIX client on the same stream
// (bench/minimal_client.h). Appends table rows to the --rows file and prints
// progress to standard output.
//   e2e_bench --plugin=libvedurimds.so --rows=FILE [--messages=N]
//     [--latency-ms=MS] [--latency-runs=N] [--idle-ms=MS]
//     [--scale=100,500,1000]
//     [--scale-messages=N] [--reconnect-runs=N]
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/bench_message.h"
#include "bench/bench_row.h"
#include "bench/bench_steps.h"
#include "bench/delivery_log.h"
#include "bench/host_model.h"
#include "bench/minimal_client.h"
#include "bench/process_usage.h"
#include "bench/server_process.h"
#include "host/plugin_library.h"
#include "server/substitute_server.h"
#include "tunables/tunables.h"

namespace {

// StreamOf and MeasureLatency write this channel into their plates and the Prepare calls here pass
// the same number, so the two must stay equal for the plates to reach the model.
constexpr int32_t kMessageChannel = 3;
// A chunk ends at a byte count, not at a message end: at about 260 bytes a message it holds some
// 250 of them and usually cuts the last one, so the receivers also have to join frames across
// reads.
constexpr size_t kWriteChunk = 65536;
constexpr int32_t kPauseMs = Tunables::kPassPauseMs;  // the receiver's
constexpr int64_t kNsPerMs = 1000000;
constexpr int64_t kNsPerSecond = 1000000000;
constexpr size_t kConnectBatch = 16;  // within the server's listen backlog
// Serves as the time-out for connections coming and for connections going; the stops in
// ScaleModels get three times as long.
constexpr int32_t kConnectWaitMs = 5000;
constexpr int64_t kQuietNs = 3 * kNsPerSecond;  // delivery has stalled
// A cap on top of kQuietNs: a stream that keeps trickling resets the quiet time with each message,
// and only this deadline then ends the wait.
constexpr int64_t kDeliveryDeadlineNs = 120 * kNsPerSecond;
// The teardown row of ScaleSection spells this number out in its label, so the two have to change
// together.
constexpr size_t kTeardownThreads = 32;
constexpr size_t kScaleWriters = 4;
// Gives start-up work time to die down before the first usage reading of the idle and scale
// measurements.
constexpr int32_t kSettleMs = 1000;
// Further start/stop/close lives on the quiet line beside the idle one, so
// that the stop figures rest on enough runs; each lives this long.
constexpr int kQuietLives = 4;
constexpr int32_t kQuietLifeMs = 300;
// Long enough for the receivers' read windows to fall back after traffic.
constexpr int32_t kAfterTrafficMs = 3000;
constexpr int32_t kDownMs = 1000;  // server away before it listens again
// Counted from the moment the connections are dropped, while kReturnWaitNs counts from the moment
// before the server listens again.
constexpr int64_t kLossWaitNs = 20 * kNsPerSecond;
constexpr int64_t kReturnWaitNs = 25 * kNsPerSecond;

// The defaults make a full run; ParseOptions overwrites single fields, holds most of the numbers
// to a minimum and insists on plugin and rows, which have no default.
struct Options {
  std::string plugin;
  std::string rows;
  int64_t messages = 200000;    // per throughput run
  int32_t latency_rate = 1000;  // messages per second
  int32_t latency_ms = 1000;    // per latency run
  int32_t latency_runs = 5;     // interleaved over the sides
  int32_t idle_ms = 5000;
  std::vector<int32_t> scale{100, 500, 1000};
  int64_t scale_messages = 4000000;  // per scale run, all receivers together
  int32_t reconnect_runs = 2;
};

void Progress(const std::string& line) {
  std::printf("[e2e] %s\n", line.c_str());
  std::fflush(stdout);
}

double Ms(int64_t ns) { return static_cast<double>(ns) / kNsPerMs; }
double Seconds(int64_t ns) { return static_cast<double>(ns) / kNsPerSecond; }

// `count` plate messages for the routed channel, PostIds 1 to count.
std::string StreamOf(int64_t count) {
  // A new maker for each stream, because PostIds must start at 1 for a log that was just cleared.
  // The seed is fixed so that repeated runs build comparable texts.
  BenchMessageMaker maker(11);
  std::string stream;
  // Slightly more than the size of one message, so that appending does not keep moving a large
  // string: the default 200000 messages reserve 54 MB.
  stream.reserve(static_cast<size_t>(count) * 270);
  for (int64_t i = 0; i < count; ++i) {
    // SentNs is the time of building, not of sending, so latencies logged from this stream mean
    // nothing; MeasureThroughput reads only counts and arrival times, and MeasureLatency clears
    // the log first.
    stream += maker.MakePlate(kMessageChannel, MonotonicNs());
  }
  return stream;
}

using Connections = std::vector<std::shared_ptr<ClientConnection>>;

// Writes the stream to the clients, as fast as they take it, from `threads`
// writers, each taking every threads-th client chunk by chunk, so that one
// full socket stalls only its writer's share.
bool SendStream(SubstituteServer* server, const Connections& clients,
                std::string_view stream, size_t threads) {
  // Atomic because several writers may report a failure at the same time.
  std::atomic<bool> ok{true};
  // As many work items as threads, so the index is the writer's number. With 4 writers and 10
  // clients, writer 1 serves clients 1, 5 and 9. A client belongs to one writer only, which keeps
  // its chunks in order without a lock.
  ForEachParallel(threads, threads, [&](size_t writer) {
    // Chunks outside, clients inside: a writer hands chunk 0 to all of its clients before it goes
    // on to chunk 1, so its receivers are fed side by side and not one after the other.
    for (size_t at = 0; at < stream.size(); at += kWriteChunk) {
      for (size_t c = writer; c < clients.size(); c += threads) {
        // substr cuts the last chunk to what is left. A failed write is remembered but does not
        // end the loop, so the other clients still get their whole stream.
        if (!server->SendTo(clients[c], stream.substr(at, kWriteChunk),
                            WriteShape())) {
          ok.store(false);
        }
      }
    }
  });
  return ok.load();
}

// Used between the two halves of a scale run: MeasureScaleTraffic writes to whatever Clients()
// returns, so connections left from the models would take a share of the clients' traffic.
bool WaitForNoClients(SubstituteServer* server) {
  return WaitUntil([server] { return server->ClientCount() == 0; },
                   kConnectWaitMs);
}

// ---------------------------------------------------------------- one side

// What one receiving side measured on one stream.
struct SideResult {
  // The figures start as NAN, which the rows file shows as "-", so a side that failed early leaves
  // a visible hole and not a zero.
  bool ok = false;
  double messages_per_s = NAN;
  int64_t lost = 0;  // over the throughput and the latency runs
  // Each the median over the interleaved latency runs.
  double p50_ms = NAN;
  double p99_ms = NAN;
  double max_ms = NAN;
  double start_ms = NAN;
  double stop_ms = NAN;
  double close_ms = NAN;  // the plug-in only
};

// A run that arrives whole and in order gives 0; 1000 sent with only the first 990 arriving gives
// 10. Gaps and unreadable messages are added on top, so disorder shows even when the plain count
// matches.
int64_t Lost(int64_t sent, const DeliveryLog::Summary& got) {
  return (sent - got.messages) + got.sequence_gaps + got.unreadable;
}

// One receiving side of the stream section: the plug-in or a minimal
// client, connected for the whole section on a connection of its own, so
// that its latency runs can be interleaved with the other sides'.
struct StreamSide {
  // Declared before the model and the client, which hold a pointer to it: members are destroyed in
  // reverse order, so the log outlives both.
  DeliveryLog log{true};
  // Exactly one of model and client is set; StartSide, StopSide and MeasureSides tell the kind of
  // side by whether model is null.
  std::unique_ptr<HostModel> model;       // the plug-in's side
  std::unique_ptr<MinimalClient> client;  // a client's side
  // The server's end of this side's connection, found by StartSide; all traffic for the side is
  // written to it, so the sides don't receive each other's messages.
  std::shared_ptr<ClientConnection> connection;
  SideResult result;
  std::vector<double> p50_ms, p99_ms, max_ms;  // one per latency run
};

void MeasureThroughput(SubstituteServer* server, StreamSide* side,
                       const std::string& stream, int64_t count) {
  // The stream counts its PostIds from 1 again, so without this the first message would count as a
  // gap and the earlier messages would satisfy the wait below.
  side->log.ClearMessages();
  const int64_t start = MonotonicNs();
  SendStream(server, {side->connection}, stream, 1);
  // The result is not needed: if the stream stalls, the missing messages show up in the loss count
  // taken from the snapshot.
  side->log.WaitForMessages(count, kQuietNs, start + kDeliveryDeadlineNs);
  const DeliveryLog::Summary got = side->log.Snapshot();
  side->result.lost += Lost(count, got);
  // The span runs from just before the first write to the last arrival, so the quiet time at the
  // end of a stalled wait is not counted. 200000 messages with the last one 0.5 s after the start
  // give 400000 msg/s. With nothing received the figure stays NAN.
  if (got.messages > 0 && got.last_ns > start) {
    side->result.messages_per_s =
        static_cast<double>(got.messages) / Seconds(got.last_ns - start);
  }
}

int64_t LatencyRunMessages(const Options& options) {
  // Widened before the product and divided last, so that short runs keep their precision: 1000
  // msg/s over 100 ms gives 100 messages.
  return static_cast<int64_t>(options.latency_rate) * options.latency_ms / 1000;
}

// One latency run: one message per write at a steady rate, each stamped as
// it is written.
void MeasureLatency(SubstituteServer* server, const Options& options,
                    StreamSide* side) {
  side->log.ClearMessages();
  // A fresh maker with the same seed for each run, so that all sides get the same kind of messages
  // and PostIds start at 1 again, as the cleared log expects.
  BenchMessageMaker maker(13);
  const int64_t count = LatencyRunMessages(options);
  const int64_t interval = kNsPerSecond / options.latency_rate;
  // One millisecond ahead, so that the first due time still lies in the future when the loop
  // reaches it.
  const int64_t start = MonotonicNs() + kNsPerMs;
  for (int64_t i = 0; i < count; ++i) {
    // Each due time is worked out from the start and not from the previous write, so delays don't
    // add up: at 1000 msg/s message 500 is due 500 ms after the start, however late message 499
    // was. After a delay the overdue messages go out at once until the schedule is met again.
    const int64_t due = start + i * interval;
    timespec until{static_cast<time_t>(due / kNsPerSecond),
                   static_cast<long>(due % kNsPerSecond)};
    // A signal can end the sleep early. Since the target is an absolute time, the same call can
    // simply be repeated without working out the rest.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) ==
           EINTR) {
    }
    // The stamp is taken after the sleep, right before the write, so a late wake-up of this thread
    // shifts the message but does not count as its latency.
    server->SendTo(side->connection,
                   maker.MakePlate(kMessageChannel, MonotonicNs()),
                   WriteShape());
  }
  side->log.WaitForMessages(count, kQuietNs,
                            MonotonicNs() + kDeliveryDeadlineNs);
  // The snapshot belongs to this function, so its samples can be sorted in place.
  DeliveryLog::Summary got = side->log.Snapshot();
  side->result.lost += Lost(count, got);
  std::vector<int64_t>& samples = got.latencies_ns;
  // The loss has been added by now, so a run in which nothing arrived still counts as loss but
  // puts no value into the medians.
  if (samples.empty()) return;
  std::sort(samples.begin(), samples.end());
  // Picks the sample at index q * n, rounded down, from the sorted list: of 1000 samples, 0.50
  // takes index 500 and 0.99 index 990, which leaves nine larger ones. The min keeps the index
  // inside the list should q be 1. There must be at least one sample.
  auto rank = [&samples](double q) {
    const size_t n = samples.size();
    const size_t at = static_cast<size_t>(q * static_cast<double>(n));
    return Ms(samples[std::min(n - 1, at)]);
  };
  side->p50_ms.push_back(rank(0.50));
  side->p99_ms.push_back(rank(0.99));
  side->max_ms.push_back(Ms(samples.back()));
}

// Starts the side (timed) and finds the connection the server accepted.
bool StartSide(SubstituteServer* server, StreamSide* side) {
  // The side's connection is recognised as the one that is not in this list, so it must be taken
  // before the start, and sides have to be started one at a time, as MeasureSides does.
  const Connections known = server->Clients();
  const int64_t t = MonotonicNs();
  const bool started =
      side->model != nullptr ? side->model->Start(true) : side->client->Start();
  side->result.start_ms = Ms(MonotonicNs() - t);
  if (!started) return false;
  // A connect can succeed before the server has accepted the connection and listed it, so the list
  // is polled. This wait lies outside start_ms.
  return WaitUntil(
      [&] {
        for (const auto& c : server->Clients()) {
          if (std::find(known.begin(), known.end(), c) == known.end()) {
            side->connection = c;
            return true;
          }
        }
        return false;
      },
      kConnectWaitMs);
}

// Stop and close are timed apart; since Stop(true) comes first, close_ms covers only what is left
// to do for a stopped model. For a minimal client close_ms stays NAN.
void StopSide(StreamSide* side) {
  int64_t t = MonotonicNs();
  if (side->model != nullptr) {
    side->model->Stop(true);
    side->result.stop_ms = Ms(MonotonicNs() - t);
    t = MonotonicNs();
    side->model->Close();
    side->result.close_ms = Ms(MonotonicNs() - t);
  } else {
    side->client->Stop();
    side->result.stop_ms = Ms(MonotonicNs() - t);
  }
}

// Throughput side by side, then the latency runs of all sides in a shuffled
// order, each side's figures the medians of its runs.
bool MeasureSides(SubstituteServer* server, const std::string& stream,
                  const Options& options,
                  const std::vector<StreamSide*>& sides) {
  // All sides are connected before the first traffic, so each one is measured under the same
  // conditions, with the others connected but quiet.
  for (StreamSide* side : sides) {
    if (side->model != nullptr) {
      std::string error;
      if (!side->model->Prepare(server->port(), kMessageChannel, &error)) {
        Progress("plug-in: " + error);
        return false;
      }
    }
    if (!StartSide(server, side)) {
      Progress("a side did not start: " +
               (side->model != nullptr ? side->model->LastError()
                                       : std::string("minimal client")));
      return false;
    }
  }
  // One side after the other, so that they don't compete for the processor while their throughput
  // is taken.
  for (StreamSide* side : sides) {
    MeasureThroughput(server, side, stream, options.messages);
  }
  // Each side is entered once per run, so three sides and 5 runs make 15 entries. Shuffling them
  // spreads slow drifts of the machine over all the sides, where a fixed block per side would
  // charge them to one.
  std::vector<StreamSide*> order;
  for (int32_t run = 0; run < options.latency_runs; ++run) {
    order.insert(order.end(), sides.begin(), sides.end());
  }
  // Seeded from the number of runs, so that the same options lead to the same order on the same
  // library.
  std::mt19937 rng(static_cast<uint32_t>(options.latency_runs));
  std::shuffle(order.begin(), order.end(), rng);
  for (StreamSide* side : order) MeasureLatency(server, options, side);
  for (StreamSide* side : sides) {
    StopSide(side);
    side->result.p50_ms = Median(side->p50_ms);
    side->result.p99_ms = Median(side->p99_ms);
    side->result.max_ms = Median(side->max_ms);
    // Means that the side went through all its steps; lost messages are reported in their own row
    // and don't clear it.
    side->result.ok = true;
  }
  return true;
}

// Start and stop samples gathered over every section, reported together.
struct LifecycleSamples {
  // With all steps succeeding, the plug-in has 7 samples when the rows are written: one idle life,
  // four quiet lives and one from each of the two stream runs. The clients have 9, as two of them
  // take part in each stream run.
  std::vector<double> plugin_start_ms, plugin_stop_ms, plugin_close_ms;
  std::vector<double> client_start_ms, client_stop_ms;

  void AddPlugin(const SideResult& r) {
    plugin_start_ms.push_back(r.start_ms);
    plugin_stop_ms.push_back(r.stop_ms);
    plugin_close_ms.push_back(r.close_ms);
  }
  void AddClient(const SideResult& r) {
    client_start_ms.push_back(r.start_ms);
    client_stop_ms.push_back(r.stop_ms);
  }
};

// ---------------------------------------------------------------- sections

// Throughput and latency, Nagle off and on: the plug-in, a client with the
// plug-in's 10 ms pause (the design's bound), a client without (the
// machine's), all three connected at once, each fed on its own connection.
bool StreamSection(const PluginLibrary& library, const Options& options,
                   LifecycleSamples* lifecycle, std::vector<BenchRow>* rows) {
  Progress("building a stream of " + std::to_string(options.messages) +
           " messages");
  // Built once, outside the timed parts, and sent to all sides in both Nagle settings, so that
  // they are compared on identical bytes.
  const std::string stream = StreamOf(options.messages);
  bool ok = true;
  for (bool nagle : {false, true}) {
    const std::string label = nagle ? "Nagle on" : "Nagle off";
    SubstituteServerOptions server_options;
    server_options.no_delay = !nagle;
    // A new server for each setting. It is declared before the sides, so on any way out the sides
    // are destroyed first, while the server still exists.
    SubstituteServer server(server_options);
    std::string error;
    if (!server.Start(&error)) {
      Progress("server: " + error);
      return false;
    }
    Progress("stream, " + label + ": plug-in and two minimal clients");
    StreamSide plugin_side;
    plugin_side.model =
        std::make_unique<HostModel>(&library, 1, &plugin_side.log);
    StreamSide paused_side;
    paused_side.client = std::make_unique<MinimalClient>(
        server.port(), kPauseMs, &paused_side.log);
    StreamSide unpaused_side;
    unpaused_side.client =
        std::make_unique<MinimalClient>(server.port(), 0, &unpaused_side.log);
    // The call stands before the && so that it runs even if the first setting failed; with the
    // operands swapped a failure would skip the measurement.
    ok = MeasureSides(&server, stream, options,
                      {&plugin_side, &paused_side, &unpaused_side}) &&
         ok;
    server.Stop();
    const SideResult& plugin = plugin_side.result;
    const SideResult& paused = paused_side.result;
    const SideResult& unpaused = unpaused_side.result;
    ok = ok && plugin.ok && paused.ok && unpaused.ok;
    lifecycle->AddPlugin(plugin);
    lifecycle->AddClient(paused);
    lifecycle->AddClient(unpaused);

    // The pause is written out in the label here and in the other sections, while the client gets
    // kPauseMs from the tunables; a change there has to be carried into these texts.
    const char* kPaused = "client, 10 ms pause";
    const char* kUnpaused = "client, no pause";
    const std::string through = "throughput via plug-in, " + label;
    rows->push_back({through, plugin.messages_per_s, "msg/s", kPaused,
                     paused.messages_per_s});
    rows->push_back({through, plugin.messages_per_s, "msg/s", kUnpaused,
                     unpaused.messages_per_s});
    // Covers everything one side is sent under this setting, as does its loss count: by default
    // 200000 + 5 * 1000 = 205000.
    const int64_t sent =
        options.messages + options.latency_runs * LatencyRunMessages(options);
    rows->push_back({"lost of " + std::to_string(sent) + ", plug-in, " + label,
                     static_cast<double>(plugin.lost), "msgs", kPaused,
                     static_cast<double>(paused.lost)});
    // Member pointers let one loop write the rows of all three percentiles; each gets two rows,
    // with the same plug-in figure beside the paused and the unpaused client.
    const struct {
      const char* name;
      double SideResult::*field;
    } percentiles[] = {{"p50", &SideResult::p50_ms},
                       {"p99", &SideResult::p99_ms},
                       {"max", &SideResult::max_ms}};
    const std::string runs = " (medians of " +
                             std::to_string(options.latency_runs) +
                             " interleaved runs)";
    for (const auto& p : percentiles) {
      const std::string figure = std::string("latency ") + p.name + " at " +
                                 std::to_string(options.latency_rate) +
                                 " msg/s, plug-in, " + label;
      rows->push_back(
          {figure, plugin.*p.field, "ms", kPaused + runs, paused.*p.field});
      rows->push_back(
          {figure, plugin.*p.field, "ms", kUnpaused + runs, unpaused.*p.field});
    }
  }
  return ok;
}

struct IdleCost {
  double cpu_per_s = NAN;
  double wakeups_per_s = NAN;
};

// The whole process over the idle time, less the measuring thread's own
// wake-up; it holds only the receiver under test (the server runs in a child
// process).
IdleCost MeasureIdle(const Options& options) {
  // The receiver has just started when this is called, and its start-up work should not count as
  // idle cost.
  SleepMs(kSettleMs);
  const ProcessUsage before = ReadProcessUsage();
  const int64_t t0 = MonotonicNs();
  SleepMs(options.idle_ms);
  const ProcessUsage after = ReadProcessUsage();
  // Divides by the time that really passed, as a sleep may last longer than asked. 0.005 CPU
  // seconds used over 5 s give 0.001 CPU-s/s.
  const double seconds = Seconds(MonotonicNs() - t0);
  IdleCost cost;
  cost.cpu_per_s = (after.cpu_seconds - before.cpu_seconds) / seconds;
  // The sleep above makes this thread itself switch; the process total includes that, so it is
  // taken off before the rate is formed.
  const int64_t own = after.own_context_switches - before.own_context_switches;
  cost.wakeups_per_s = static_cast<double>(after.context_switches -
                                           before.context_switches - own) /
                       seconds;
  return cost;
}

// One model's life on a quiet line: start, `meanwhile`, stop and close, each
// timed into lifecycle; false (with the step that failed) when it never ran.
template <typename Meanwhile>
bool QuietModelLife(const PluginLibrary& library, uint16_t port,
                    int64_t model_id, const std::string& what,
                    LifecycleSamples* lifecycle, Meanwhile meanwhile) {
  // No latencies are kept, since these lives get no plates. The log is declared before the model
  // that reports to it, so it is destroyed after it.
  DeliveryLog log(false);
  HostModel model(&library, model_id, &log);
  std::string error;
  SideResult r;
  int64_t t = MonotonicNs();
  if (!model.Prepare(port, kMessageChannel, &error) || !model.Start(true)) {
    // Either Prepare or Start may have failed, so both texts are joined.
    Progress(what + ": " + error + model.LastError());
    return false;
  }
  r.start_ms = Ms(MonotonicNs() - t);
  // Runs between the timed steps, so its length enters neither the start nor the stop figure.
  meanwhile();
  t = MonotonicNs();
  model.Stop(true);
  r.stop_ms = Ms(MonotonicNs() - t);
  t = MonotonicNs();
  model.Close();
  r.close_ms = Ms(MonotonicNs() - t);
  // Reached only after a complete life, so a failed start adds no sample to the means.
  lifecycle->AddPlugin(r);
  return true;
}

// The minimal client's counterpart: start, `meanwhile`, stop.
template <typename Meanwhile>
bool QuietClientLife(uint16_t port, LifecycleSamples* lifecycle,
                     Meanwhile meanwhile) {
  DeliveryLog log(false);
  MinimalClient client(port, kPauseMs, &log);
  SideResult r;
  int64_t t = MonotonicNs();
  if (!client.Start()) return false;
  r.start_ms = Ms(MonotonicNs() - t);
  meanwhile();
  t = MonotonicNs();
  client.Stop();
  r.stop_ms = Ms(MonotonicNs() - t);
  lifecycle->AddClient(r);
  return true;
}

bool IdleSection(const PluginLibrary& library, ServerProcess* quiet_server,
                 const Options& options, LifecycleSamples* lifecycle,
                 std::vector<BenchRow>* rows) {
  const uint16_t port = quiet_server->port();
  Progress("idle: one running model");
  IdleCost model_cost;
  // The model is stopped, closed and destroyed before this call returns, so the process holds one
  // receiver at a time and the client's figures below are free of the model's threads.
  bool ok = QuietModelLife(library, port, 2, "idle model", lifecycle,
                           [&] { model_cost = MeasureIdle(options); });
  Progress("idle: one client with 10 ms pause");
  IdleCost client_cost;
  ok = QuietClientLife(port, lifecycle,
                       [&] { client_cost = MeasureIdle(options); }) &&
       ok;
  // Ends at the first failure, as further lives would add little. The model ids run from 3 to 6.
  for (int i = 0; i < kQuietLives && ok; ++i) {
    ok = QuietModelLife(library, port, 3 + i, "quiet model", lifecycle,
                        [] { SleepMs(kQuietLifeMs); });
  }
  for (int i = 0; i < kQuietLives && ok; ++i) {
    ok = QuietClientLife(port, lifecycle, [] { SleepMs(kQuietLifeMs); });
  }
  const char* kBaseline = "client, 10 ms pause";
  // The rows are written even after a failure; a cost that was not measured is still NAN and
  // appears as "-".
  rows->push_back({"idle CPU, one running model, quiet server",
                   model_cost.cpu_per_s, "CPU-s/s", kBaseline,
                   client_cost.cpu_per_s});
  rows->push_back({"idle wake-ups, one running model, quiet server",
                   model_cost.wakeups_per_s, "1/s", kBaseline,
                   client_cost.wakeups_per_s});
  return ok;
}

// The server vanishes (stops listening, closes the connection) and comes
// back after kDownMs; the receiving side must report the loss and return.
struct ReturnTimes {
  // From the drop to the notice of the loss, and below from just before the server listens again
  // to the notice of the return. DropAndReturn adds to both or to neither, so the two lists stay
  // the same length.
  std::vector<double> loss_s;
  std::vector<double> back_s;
};

bool DropAndReturn(SubstituteServer* server, const DeliveryLog& log,
                   ReturnTimes* times) {
  // In a second run the receiver may only just be back, and without a connection there would be
  // nothing to drop.
  if (!server->WaitForClient(kConnectWaitMs)) return false;
  // Comes before the closing of the connections; otherwise the receiver could connect again at
  // once and the server would not be away at all.
  server->StopListening();
  // Stamped before the calls, which return only after the receiver may
  // already have seen their effect.
  const int64_t dropped = MonotonicNs();
  server->CloseClients();
  SleepMs(kDownMs);
  std::string error;
  const int64_t returned = MonotonicNs();
  if (!server->Listen(&error)) {
    Progress("server: " + error);
    return false;
  }
  int64_t lost_at = 0;
  int64_t back_at = 0;
  // Each wait accepts only notices from its own stamp onward, so those of an earlier run in the
  // same log are passed over. The loss is waited for only after the server is back, which does not
  // distort it, because the notice carries its own arrival time.
  const bool ok = log.WaitForNotify(kNotifyConnectionLost, dropped,
                                    dropped + kLossWaitNs, &lost_at) &&
                  log.WaitForNotify(kNotifyConnectionRestored, returned,
                                    returned + kReturnWaitNs, &back_at);
  if (ok) {
    times->loss_s.push_back(Seconds(lost_at - dropped));
    times->back_s.push_back(Seconds(back_at - returned));
  }
  return ok;
}

bool ReconnectSection(const PluginLibrary& library, const Options& options,
                      std::vector<BenchRow>* rows) {
  SubstituteServer server{SubstituteServerOptions()};
  std::string error;
  if (!server.Start(&error)) {
    Progress("server: " + error);
    return false;
  }
  bool ok = true;
  ReturnTimes model_times;
  {
    // The inner block ends the model's life before the client starts. DropAndReturn closes all the
    // server's connections and waits for any one client, so two receivers at once would disturb
    // each other's figures.
    DeliveryLog log(false);
    HostModel model(&library, 3, &log);
    if (model.Prepare(server.port(), kMessageChannel, &error) &&
        model.Start(true)) {
      for (int32_t run = 0; run < options.reconnect_runs; ++run) {
        Progress("reconnect: plug-in, run " + std::to_string(run + 1));
        // Called first and combined afterwards, so the remaining runs still take place when one of
        // them fails.
        ok = DropAndReturn(&server, log, &model_times) && ok;
      }
    } else {
      Progress("reconnect model: " + error + model.LastError());
      ok = false;
    }
    model.Stop(false);  // the close below waits for it
  }
  ReturnTimes client_times;
  {
    DeliveryLog log(false);
    MinimalClient client(server.port(), kPauseMs, &log);
    if (client.Start()) {
      Progress("reconnect: client with 10 ms pause");
      // The client goes through a single drop, whatever reconnect_runs says, so its baseline is
      // one sample and not a mean over runs.
      ok = DropAndReturn(&server, log, &client_times) && ok;
    } else {
      ok = false;
    }
  }
  rows->push_back({"3600 after the server drops the connection",
                   Mean(model_times.loss_s), "s", "client sees the loss",
                   Mean(client_times.loss_s)});
  rows->push_back({"server's return to 3601", Mean(model_times.back_s), "s",
                   "client reconnected, 10 ms retries",
                   Mean(client_times.back_s)});
  return ok;
}

struct ScaleResult {
  bool ok = false;
  double rss_connected_kib = NAN;  // per receiver
  double rss_traffic_kib = NAN;
  double rss_after_kib = NAN;  // kAfterTrafficMs after the traffic
  double threads = NAN;
  double messages_per_s = NAN;
  int64_t lost = 0;
  double teardown_s = NAN;
};

// Connects `count` receivers in batches the server's backlog takes, by
// calling begin(i); false when the connections don't come.
bool ConnectInBatches(SubstituteServer* server, size_t count,
                      const std::function<bool(size_t)>& begin) {
  // The server counts connections over its whole life, and the clients' half of a scale run comes
  // after the models', so the targets are set relative to this number.
  const int64_t accepted = server->ConnectionsAccepted();
  // For 100 receivers this makes six batches of 16 and one of 4, with targets of 16, 32 and so on
  // up to 96 and then 100 above the starting count. The next batch begins only when the last one
  // has been accepted, so the backlog does not overflow.
  for (size_t i = 0; i < count; i += kConnectBatch) {
    const size_t end = std::min(count, i + kConnectBatch);
    for (size_t j = i; j < end; ++j) {
      if (!begin(j)) return false;
    }
    if (!server->WaitForConnections(accepted + static_cast<int64_t>(end),
                                    kConnectWaitMs)) {
      return false;
    }
  }
  return true;
}

// Traffic to every receiver at once; fills the throughput and loss fields.
void MeasureScaleTraffic(SubstituteServer* server,
                         const std::vector<std::unique_ptr<DeliveryLog>>& logs,
                         const std::string& stream, int64_t per_receiver,
                         ScaleResult* result) {
  for (const auto& log : logs) log->ClearMessages();
  const int64_t start = MonotonicNs();
  // The connections are read from the server at this point, so all receivers have to be connected
  // by now and no others may be left.
  SendStream(server, server->Clients(), stream, kScaleWriters);
  int64_t received = 0;
  int64_t last = start;
  // The logs are waited for in turn, but all against one deadline; while the first is waited for,
  // the others go on receiving, so later waits are mostly short.
  for (const auto& log : logs) {
    log->WaitForMessages(per_receiver, kQuietNs, start + kDeliveryDeadlineNs);
    const DeliveryLog::Summary got = log->Snapshot();
    result->lost += Lost(per_receiver, got);
    received += got.messages;
    // The latest arrival at any receiver ends the span. With 100 receivers of 40000 messages each
    // and the last arrival 4 s after the start, the total comes to 1000000 msg/s.
    last = std::max(last, got.last_ns);
  }
  if (last > start) {
    result->messages_per_s =
        static_cast<double>(received) / Seconds(last - start);
  }
}

// Each figure is the growth over base divided by the number of receivers: from 20000 to 30000 KiB
// with 100 receivers gives 100 KiB each. What the process already held cancels out, and so does
// the prebuilt stream. The server's ends of the connections live in this process too, so their
// share is included for models and clients alike.
void FillUsage(const ProcessUsage& base, const ProcessUsage& connected,
               const ProcessUsage& traffic, const ProcessUsage& after,
               size_t count, ScaleResult* result) {
  const double n = static_cast<double>(count);
  result->rss_connected_kib =
      static_cast<double>(connected.rss_kib - base.rss_kib) / n;
  result->rss_traffic_kib =
      static_cast<double>(traffic.rss_kib - base.rss_kib) / n;
  result->rss_after_kib = static_cast<double>(after.rss_kib - base.rss_kib) / n;
  result->threads = static_cast<double>(connected.threads - base.threads) / n;
}

// Once every receiver is connected: the usage settled, during the traffic
// and after it, each per receiver above base.
void MeasureScale(SubstituteServer* server,
                  const std::vector<std::unique_ptr<DeliveryLog>>& logs,
                  const std::string& stream, int64_t per_receiver,
                  const ProcessUsage& base, ScaleResult* result) {
  SleepMs(kSettleMs);
  const ProcessUsage connected = ReadProcessUsage();
  MeasureScaleTraffic(server, logs, stream, per_receiver, result);
  // Read right after the last message, before the receivers have had time to shrink their buffers;
  // the reading after the sleep shows what they give back.
  const ProcessUsage traffic = ReadProcessUsage();
  SleepMs(kAfterTrafficMs);
  const ProcessUsage after = ReadProcessUsage();
  FillUsage(base, connected, traffic, after, logs.size(), result);
}

ScaleResult ScaleModels(const PluginLibrary& library, SubstituteServer* server,
                        size_t count, const std::string& stream,
                        int64_t per_receiver) {
  ScaleResult result;
  // Returns free heap memory to the system. Otherwise memory freed by an earlier section would be
  // part of base, and the new receivers could settle in it and look smaller than they are.
  malloc_trim(0);
  const ProcessUsage base = ReadProcessUsage();
  // Declared before the models, which keep pointers into it, so on leaving the function the models
  // go first. The logs are held by pointer, so their addresses stay put while the vector grows.
  std::vector<std::unique_ptr<DeliveryLog>> logs;
  std::vector<std::unique_ptr<HostModel>> models;
  for (size_t i = 0; i < count; ++i) {
    logs.push_back(std::make_unique<DeliveryLog>(false));
    // Ids from 10000 upward keep clear of the small ones used in the other sections.
    models.push_back(std::make_unique<HostModel>(
        &library, 10000 + static_cast<int64_t>(i), logs.back().get()));
  }
  std::string error;
  bool ok = ConnectInBatches(server, count, [&](size_t i) {
    // Start(false) does not wait for the model to run, so a whole batch connects side by side;
    // ConnectInBatches waits for the connections and the check below for the state.
    return models[i]->Prepare(server->port(), kMessageChannel, &error) &&
           models[i]->Start(false);
  });
  // An accepted connection does not yet mean that the model reports itself as running, so the
  // state of each one is checked before anything is measured.
  ok = ok &&
       WaitUntil(
           [&models] {
             return std::all_of(models.begin(), models.end(),
                                [](const auto& m) { return m->State() == 1; });
           },
           kConnectWaitMs);
  if (ok) {
    MeasureScale(server, logs, stream, per_receiver, base, &result);
  } else {
    Progress("scale: the models did not all start " + error);
  }
  // Stops run on each model's own worker, so they are queued first and the
  // closes then find stopped models.
  const int64_t t = MonotonicNs();
  for (const auto& model : models) model->Stop(false);
  // The wait is bounded and its result is not used: the closes follow in any case, and a model
  // that is still stopping only makes its own close take longer.
  WaitUntil(
      [&models] {
        return std::all_of(models.begin(), models.end(),
                           [](const auto& m) { return m->State() != 1; });
      },
      3 * kConnectWaitMs);
  // Each index touches only its own slot of the vector, so the threads need no lock. The models
  // are destroyed here as well, so that this cost is part of the teardown time.
  ForEachParallel(count, kTeardownThreads, [&models](size_t i) {
    models[i]->Close();
    models[i].reset();
  });
  result.teardown_s = Seconds(MonotonicNs() - t);
  // Says that all the models came up; losses during the traffic are left to their own row.
  result.ok = ok;
  return result;
}

// Follows the same steps as ScaleModels, so that the two results can be set side by side: same
// trimming, same base reading, same batches, same traffic.
ScaleResult ScaleClients(SubstituteServer* server, size_t count,
                         const std::string& stream, int64_t per_receiver) {
  ScaleResult result;
  malloc_trim(0);
  const ProcessUsage base = ReadProcessUsage();
  std::vector<std::unique_ptr<DeliveryLog>> logs;
  std::vector<std::unique_ptr<MinimalClient>> clients;
  for (size_t i = 0; i < count; ++i) {
    logs.push_back(std::make_unique<DeliveryLog>(false));
    clients.push_back(std::make_unique<MinimalClient>(server->port(), kPauseMs,
                                                      logs.back().get()));
  }
  const bool ok = ConnectInBatches(
      server, count, [&clients](size_t i) { return clients[i]->Start(); });
  if (ok) {
    MeasureScale(server, logs, stream, per_receiver, base, &result);
  } else {
    Progress("scale: the clients did not all connect");
  }
  const int64_t t = MonotonicNs();
  // A client's Stop includes joining its thread, so there is no separate round of stop requests as
  // for the models; the pool of threads does the waiting in parallel.
  ForEachParallel(count, kTeardownThreads, [&clients](size_t i) {
    clients[i]->Stop();
    clients[i].reset();
  });
  result.teardown_s = Seconds(MonotonicNs() - t);
  result.ok = ok;
  return result;
}

bool ScaleSection(const PluginLibrary& library, const Options& options,
                  std::vector<BenchRow>* rows) {
  bool ok = true;
  for (int32_t count : options.scale) {
    // Also passes over list entries that atoi could not read, which arrive as 0, and keeps the
    // division below from dividing by zero.
    if (count <= 0) continue;
    // The total stays about the same for each size: 4000000 messages make 40000 each for 100
    // receivers and 4000 each for 1000. Each receiver gets at least one message, even when there
    // are more receivers than messages.
    const int64_t per_receiver =
        std::max<int64_t>(1, options.scale_messages / count);
    const std::string stream = StreamOf(per_receiver);
    SubstituteServer server{SubstituteServerOptions()};
    std::string error;
    if (!server.Start(&error)) {
      Progress("server: " + error);
      return false;
    }
    const size_t n = static_cast<size_t>(count);
    Progress("scale: " + std::to_string(count) + " models");
    const ScaleResult models =
        ScaleModels(library, &server, n, stream, per_receiver);
    WaitForNoClients(&server);
    Progress("scale: " + std::to_string(count) + " clients with 10 ms pause");
    const ScaleResult clients = ScaleClients(&server, n, stream, per_receiver);
    server.Stop();
    ok = ok && models.ok && clients.ok;

    const std::string prefix = std::to_string(count) + " models: ";
    const std::string baseline =
        std::to_string(count) + " clients, 10 ms pause";
    rows->push_back({prefix + "RSS per model, connected",
                     models.rss_connected_kib, "KiB", baseline,
                     clients.rss_connected_kib});
    rows->push_back({prefix + "RSS per model, after traffic (buffers touched)",
                     models.rss_traffic_kib, "KiB", baseline,
                     clients.rss_traffic_kib});
    rows->push_back({prefix + "RSS per model, 3 s after traffic",
                     models.rss_after_kib, "KiB", baseline,
                     clients.rss_after_kib});
    rows->push_back({prefix + "threads per model", models.threads, "threads",
                     baseline, clients.threads});
    rows->push_back({prefix + "aggregate throughput", models.messages_per_s,
                     "msg/s", baseline, clients.messages_per_s});
    // Names what was really sent, which the rounded division can leave below scale_messages: for 3
    // receivers it is 3 * 1333333 = 3999999.
    rows->push_back({prefix + "lost of " + std::to_string(per_receiver * count),
                     static_cast<double>(models.lost), "msgs", baseline,
                     static_cast<double>(clients.lost)});
    rows->push_back({prefix + "stop + close, 32 host threads",
                     models.teardown_s, "s", baseline, clients.teardown_s});
  }
  return ok;
}

// Expects the samples of the idle and stream sections to be complete. The number in the labels is
// the plug-in's sample count; the clients' means rest on their own, larger count.
void LifecycleRows(const LifecycleSamples& s, std::vector<BenchRow>* rows) {
  const std::string k = std::to_string(s.plugin_stop_ms.size());
  const char* kStop = "client stop: flag, shutdown, join";
  rows->push_back({"StartModel(true) until running, mean of " + k,
                   Mean(s.plugin_start_ms), "ms", "client connect + thread",
                   Mean(s.client_start_ms)});
  rows->push_back({"StopModel(true), quiet line, mean of " + k,
                   Mean(s.plugin_stop_ms), "ms", kStop,
                   Mean(s.client_stop_ms)});
  rows->push_back({"StopModel(true), quiet line, max of " + k,
                   Max(s.plugin_stop_ms), "ms", kStop, Max(s.client_stop_ms)});
  // A client has no separate close, so its stop serves as the baseline here too.
  rows->push_back({"CloseModel after the stop, mean of " + k,
                   Mean(s.plugin_close_ms), "ms", kStop,
                   Mean(s.client_stop_ms)});
}

// ---------------------------------------------------------------- options

bool TakeValue(const char* arg, const char* flag, std::string* value) {
  // The flags are passed with their "=", so "--scale=" does not match "--scale-messages=5" and the
  // order of the tests in ParseOptions is free. The value may be empty.
  const size_t n = std::strlen(flag);
  if (std::strncmp(arg, flag, n) != 0) return false;
  *value = arg + n;
  return true;
}

// For "100,500" the first comma is at 3, which gives 100 and moves on to 4; no comma follows, so
// the end at 7 closes the second entry. "100,,500" yields a 0 in the middle, which ScaleSection
// skips, and an empty text yields no entries and so no scale runs.
std::vector<int32_t> ParseList(const std::string& text) {
  std::vector<int32_t> values;
  size_t at = 0;
  while (at < text.size()) {
    size_t comma = text.find(',', at);
    if (comma == std::string::npos) comma = text.size();
    values.push_back(std::atoi(text.substr(at, comma - at).c_str()));
    at = comma + 1;
  }
  return values;
}

bool ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    std::string v;
    if (TakeValue(argv[i], "--plugin=", &v)) {
      options->plugin = v;
    } else if (TakeValue(argv[i], "--rows=", &v)) {
      options->rows = v;
    } else if (TakeValue(argv[i], "--messages=", &v)) {
      // 1LL because std::max needs both arguments of one type and atoll returns long long. Text
      // that is not a number reads as 0 and is raised to the minimum.
      options->messages = std::max(1LL, std::atoll(v.c_str()));
    } else if (TakeValue(argv[i], "--latency-ms=", &v)) {
      options->latency_ms = std::max(100, std::atoi(v.c_str()));
    } else if (TakeValue(argv[i], "--latency-runs=", &v)) {
      options->latency_runs = std::max(1, std::atoi(v.c_str()));
    } else if (TakeValue(argv[i], "--idle-ms=", &v)) {
      options->idle_ms = std::max(100, std::atoi(v.c_str()));
    } else if (TakeValue(argv[i], "--scale=", &v)) {
      options->scale = ParseList(v);
    } else if (TakeValue(argv[i], "--scale-messages=", &v)) {
      options->scale_messages = std::max(1LL, std::atoll(v.c_str()));
    } else if (TakeValue(argv[i], "--reconnect-runs=", &v)) {
      // Zero is allowed here, unlike for the other counts, and makes main leave out the reconnect
      // section.
      options->reconnect_runs = std::max(0, std::atoi(v.c_str()));
    } else {
      std::fprintf(stderr, "e2e_bench: unknown argument %s\n", argv[i]);
      return false;
    }
  }
  if (options->plugin.empty() || options->rows.empty()) {
    std::fprintf(stderr, "usage: e2e_bench --plugin=LIB --rows=FILE [...]\n");
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  // The exit code is 2 for bad arguments, 1 when a set-up step or a section failed, and 0
  // otherwise.
  if (!ParseOptions(argc, argv, &options)) return 2;
  // Before any thread exists: the quiet server of the idle figures.
  ServerProcess quiet_server;
  std::string error;
  if (!quiet_server.Start(&error)) {
    std::fprintf(stderr, "e2e_bench: %s\n", error.c_str());
    return 1;
  }
  // In the scale section both ends of the connections are in this process, so 1000 receivers take
  // at least 2000 descriptors. A failure here is only reported, as the smaller sections can still
  // run.
  if (!RaiseOpenFileLimit()) Progress("cannot raise the open file limit");
  PluginLibrary library;
  if (!library.Load(options.plugin, &error)) {
    std::fprintf(stderr, "e2e_bench: %s\n", error.c_str());
    return 1;
  }
  const int64_t start = MonotonicNs();
  LifecycleSamples lifecycle;
  bool ok = true;
  std::vector<BenchRow> rows;
  // Called after each section, so that the rows gathered so far are on file if a later one breaks
  // off. Clearing the list keeps them from being appended twice.
  auto flush = [&options, &rows, &ok] {
    if (!AppendBenchRows(options.rows, rows)) ok = false;
    rows.clear();
  };
  // Runs first, while this process has no server of its own whose threads would add to the idle
  // figures; the other sections start theirs inside the process.
  ok = IdleSection(library, &quiet_server, options, &lifecycle, &rows) && ok;
  quiet_server.Stop();
  flush();
  ok = StreamSection(library, options, &lifecycle, &rows) && ok;
  flush();
  // Stands after the idle and stream sections, the two that add samples; the sections below add
  // none.
  LifecycleRows(lifecycle, &rows);
  if (options.reconnect_runs > 0) {
    ok = ReconnectSection(library, options, &rows) && ok;
  }
  flush();
  // As above, the section runs whatever happened before it, so one failure costs only its own
  // figures and the exit code.
  ok = ScaleSection(library, options, &rows) && ok;
  flush();
  Progress("done in " + std::to_string(Seconds(MonotonicNs() - start)) + " s" +
           (ok ? "" : " (with failures)"));
  return ok ? 0 : 1;
}
