/*
 * Runs the plug-in in this process against a local feeding server, breaks its connections in a
 * fixed cycle and judges what came through. Setup goes from library to server, tally, host and
 * session; then one loop injects faults and samples the process while the plug-in's callbacks fill
 * the tally. After the loop the order matters: last sample, feed stopped, deliveries awaited,
 * session destroyed, and only then the counts and codes are read and judged.
 */
#include "tests/soak/soak_run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <thread>

#include "host/model_session.h"
#include "host/plugin_library.h"
#include "server/substitute_server.h"
#include "tests/e2e/code_sequence.h"
#include "tests/soak/soak_tally.h"
#include "veduri/model_settings.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int64_t kModelId = 0x50A4;
// Faults, renewed listening and samples are only looked at once per tick, so each can come about
// this much late.
constexpr int64_t kTickMs = 100;
// The warm-up: this share of the run, at most a minute.
constexpr double kWarmupShare = 0.3;
// The default 3 minutes give 180 s * 0.3 = 54 s of warm-up; 10 minutes would give 180 s and are
// cut to 60 s.
constexpr double kMaxWarmupSeconds = 60;
// Written frames still on their way when the feed stops.
constexpr int64_t kDrainMs = 15000;
// Flat: memory within 4 MiB or 5 %, descriptors or handles within the
// server's and the receiver's transient sockets (and the system's locks made
// late, on Windows), threads exactly.
constexpr int64_t kMemorySlackKib = 4096;
constexpr int64_t kMemorySlackPercent = 5;
constexpr int64_t kHandleSlack = 3;

// The order of injection. Only the last kind needs a later Listen to end it.
constexpr ConnectionEnding kFaultCycle[] = {
    ConnectionEnding::kClose, ConnectionEnding::kReset,
    ConnectionEnding::kHalfClose, ConnectionEnding::kRefuse};

// The cast turns fractional seconds into the clock's own ticks, so that adding the result to a
// time point gives a Clock::time_point again.
Clock::duration Seconds(double seconds) {
  return std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(seconds));
}

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

SoakRun::SoakRun(SoakOptions options) : options_(std::move(options)) {}

// Records and prints a failure but does not end the run: a caller that cannot go on returns by
// itself, while the checks at the end continue, so one run can report several failures. A single
// entry makes the verdict FAIL.
void SoakRun::Fail(const std::string& why) {
  failures_.push_back(why);
  std::printf("mds_soak: FAIL: %s\n", why.c_str());
  std::fflush(stdout);
}

bool SoakRun::Run() {
  std::string error;
  PluginLibrary library;
  if (!library.Load(options_.library, &error)) {
    Fail("cannot load the plug-in: " + error);
    return false;
  }

  SubstituteServerOptions server_options;
  server_options.feed.enabled = true;
  server_options.feed.channels = {1, 2, 3, 4};
  server_options.feed.messages_per_second = options_.rate;
  server_options.feed.keepalive_interval_ms = 1000;
  server_options.feed.insert_garbage = true;
  SubstituteServer server(server_options);
  if (!server.Start(&error)) {
    Fail("cannot start the substitute server: " + error);
    return false;
  }

  const std::map<int64_t, int32_t> channels = {
      {101, 1}, {102, 2}, {103, 3}, {104, 4}};
  // The host's metadata action holds a reference to the tally, so the tally is declared first and
  // destroyed after the host.
  SoakTally tally(channels);
  // Declared before the session: outlives the model and its callbacks.
  test_host::FakeHost host(test_host::FakeHost::Keep::kCountOnly);
  host.SetMetadataAction(
      [&tally](const test_host::MetadataCall& call) { tally.Take(call); });
  IPluginModel2* model = library.create()();
  if (model == nullptr) {
    Fail("CreatePluginModel returned null");
    return false;
  }
  std::unique_ptr<ModelSession> session(
      new ModelSession(model, library.release()));
  std::vector<ChannelOption> channel_options;
  for (const auto& channel : channels) {
    channel_options.push_back({channel.first, std::to_string(channel.second)});
  }
  // The steps run in this order and stop at the first that fails, which leaves its reason in
  // error.
  if (!session->Register(kModelId, &test_host::FakeHost::OnMetadata,
                         &test_host::FakeHost::OnNotify, &host, &error) ||
      !session->ApplySettings(
          {{kServerHostSetting, "127.0.0.1"},
           {kServerPortSetting, std::to_string(server.port())}},
          &error) ||
      !session->AddChannels(channel_options, &error) ||
      !session->Start(&error)) {
    Fail("cannot start the model: " + error);
    return false;
  }

  // Time counts from here, after the model has started, so loading and connecting do not shorten
  // the run.
  const Clock::time_point start = Clock::now();
  const double total_s = options_.minutes * 60;
  const Clock::time_point end = start + Seconds(total_s);
  const Clock::time_point warm_at =
      start + Seconds(std::min(kMaxWarmupSeconds, total_s * kWarmupShare));
  Clock::time_point next_sample = start;
  Clock::time_point next_fault = start + Seconds(options_.fault_every_s);
  // The maximum time point means that no refusal is in progress.
  Clock::time_point listen_at = Clock::time_point::max();
  bool warm = false;
  e2e::ProcessSample baseline;
  e2e::ProcessSample peak;
  e2e::ProcessSample last;
  int64_t samples_after_warmup = 0;
  size_t next_fault_kind = 0;
  std::map<ConnectionEnding, int64_t> faults;

  while (Clock::now() < end) {
    const Clock::time_point now = Clock::now();
    if (now >= listen_at) {
      if (!server.Listen(&error))
        Fail("the server cannot listen again: " + error);
      // Reset even when Listen failed, so the failure is reported once and not on every tick.
      listen_at = Clock::time_point::max();
    }
    // A fault is due only while a connection is up: one on a server without
    // clients would test nothing.
    if (now >= next_fault && listen_at == Clock::time_point::max() &&
        server.ClientCount() > 0) {
      // The modulus is the length of kFaultCycle. The counter moves only when a fault is really
      // injected, so a postponed fault does not skip a kind.
      const ConnectionEnding fault = kFaultCycle[next_fault_kind++ % 4];
      ++faults[fault];
      server.EndConnections(fault);
      if (fault == ConnectionEnding::kRefuse) {
        listen_at = now + Seconds(options_.refuse_s);
      }
      // Counted from now and not from the missed due time, so faults held back during a long
      // refusal do not follow in a burst.
      next_fault = now + Seconds(options_.fault_every_s);
    }
    if (now >= next_sample) {
      last = e2e::SampleProcess();
      // The first sample at or after warm_at becomes the baseline and does not count as a sample
      // after the warm-up. With the defaults warm_at is 54 s and samples come every 5 s, so the
      // baseline is taken at about 55 s.
      if (!warm && now >= warm_at) {
        warm = true;
        baseline = last;
        peak = last;
      } else if (warm) {
        ++samples_after_warmup;
        peak.memory_kib = std::max(peak.memory_kib, last.memory_kib);
        peak.handles = std::max(peak.handles, last.handles);
        peak.threads = std::max(peak.threads, last.threads);
      }
      next_sample = now + Seconds(options_.sample_every_s);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kTickMs));
  }
  // The loop can end during a refusal, with listen_at still set; the server then listens again
  // before the last sample.
  if (listen_at != Clock::time_point::max() && !server.Listen(&error)) {
    Fail("the server cannot listen again: " + error);
  }
  // Taken while the server and the model still exist, as for the baseline; after the teardown a
  // leak could hide behind the threads and sockets that were released.
  const e2e::ProcessSample final_sample = e2e::SampleProcess();
  const double ran_minutes = SecondsSince(start) / 60;

  // Everything written whole has to arrive, also after the last fault.
  server.Stop();
  const int64_t sent = server.MessagesSent();
  // The result is not needed: if the wait times out, the comparison of delivered with sent below
  // reports the shortage.
  tally.WaitForDelivered(sent, kDrainMs);
  // Destroying the session before reading the tally and the codes includes what the model still
  // reports while it shuts down.
  session.reset();
  const SoakCounts counts = tally.Snapshot();
  const std::vector<int> codes = host.Codes();

  if (counts.delivered < sent) {
    Fail(std::to_string(sent - counts.delivered) +
         " messages written whole to a connection never arrived");
  }
  // One lost and one repeated message would leave the totals equal; the repeated one then shows in
  // out_of_order.
  if (counts.delivered > sent) {
    Fail(std::to_string(counts.delivered - sent) +
         " more messages arrived than were written whole");
  }
  if (counts.out_of_order > 0) {
    Fail(std::to_string(counts.out_of_order) +
         " messages arrived twice or out of order");
  }
  if (counts.misrouted + counts.unknown_channel > 0) {
    Fail(std::to_string(counts.misrouted + counts.unknown_channel) +
         " messages reached the wrong channel");
  }
  if (counts.corrupted > 0) {
    Fail(std::to_string(counts.corrupted) + " messages arrived broken");
  }
  const std::string code_problem = e2e::CodeSequenceProblem(codes);
  if (!code_problem.empty()) Fail("notify codes: " + code_problem);
  int64_t losses = 0;
  int64_t restores = 0;
  // The first two codes are left out of these totals, and any later code other than
  // kNotifyConnectionLost counts as a restore.
  for (size_t i = 2; i < codes.size(); ++i) {
    (codes[i] == kNotifyConnectionLost ? losses : restores) += 1;
  }
  // A run of 0.05 minutes lasts 3 s; with samples every 5 s only the one at the start is taken,
  // before warm_at, so there is no baseline and the run fails.
  if (!warm || samples_after_warmup == 0) {
    Fail("the run was too short to measure anything after the warm-up");
  } else {
    e2e::GrowthSlack slack;
    // The larger allowance wins: a baseline of 40000 KiB gives 2000 by percentage, so 4096
    // applies, while 100000 KiB gives 5000. The percentage takes over above 81920 KiB.
    slack.memory_kib = std::max(
        kMemorySlackKib, baseline.memory_kib * kMemorySlackPercent / 100);
    slack.handles = kHandleSlack + e2e::SystemHandleSlack();
    slack.threads = 0;
    // Growth is judged between baseline and last sample; the peak is only printed, so a passing
    // spike does not fail the run.
    const std::string growth =
        e2e::GrowthProblems(baseline, final_sample, slack);
    if (!growth.empty()) Fail("growth after the warm-up: " + growth);
  }

  std::printf(
      "mds_soak: %.1f min, %lld messages written whole, %lld "
      "delivered, %lld twice or out of order, %lld misrouted, %lld "
      "broken\n",
      ran_minutes, static_cast<long long>(sent),
      static_cast<long long>(counts.delivered),
      static_cast<long long>(counts.out_of_order),
      static_cast<long long>(counts.misrouted + counts.unknown_channel),
      static_cast<long long>(counts.corrupted));
  std::printf("mds_soak: faults:");
  // Indexing the map gives 0 for a kind that a short run never reached.
  for (ConnectionEnding fault : kFaultCycle) {
    std::printf(" %lld %s", static_cast<long long>(faults[fault]),
                ConnectionEndingName(fault));
  }
  std::printf("; %lld losses (3600), %lld reconnections (3601)\n",
              static_cast<long long>(losses), static_cast<long long>(restores));
  std::printf(
      "mds_soak: after the warm-up %s; peak %s; at the end %s%s\n",
      e2e::DescribeSample(baseline).c_str(), e2e::DescribeSample(peak).c_str(),
      e2e::DescribeSample(final_sample).c_str(),
      e2e::kSanitizerRuntime ? " (memory not judged under a sanitizer)" : "");
  std::printf("mds_soak: %s\n", failures_.empty() ? "PASS" : "FAIL");
  std::fflush(stdout);
  return failures_.empty();
}
