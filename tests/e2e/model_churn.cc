/*
 * Runs many short model lives against one server and checks that each keeps its promises and that
 * the process does not grow. RunChurn starts a batch of threads, each running RunRound with its
 * own model, joins them, and only then adds their outcomes to the result, so the totals need no
 * lock. SettledSample measures the process between batches, once after the warm-up and once after
 * the last round. ExpectFlatChurnAgainstFlappingServer supplies a server whose phases are advanced
 * by the rounds themselves, and turns the collected failure strings and the two samples into test
 * failures.
 */
#include "tests/e2e/model_churn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "tests/e2e/flapping_server.h"
#include "tests/e2e/hang_guard.h"
#include "tests/e2e/hosted_model.h"

namespace e2e {
namespace {

constexpr int32_t kParallelModels = 8;
constexpr int32_t kWarmupRounds = 50;
// Rounds per holding phase of the flapping server: the phases follow the
// rounds, however fast a round is.
constexpr int32_t kRoundsPerPhase = 12;

// A whole life takes well under a second; this much means a hang.
constexpr int64_t kRoundTimeoutMs = 60000;

// The server lets go of a closed client within a poll or two.
constexpr int64_t kSettleMs = 3000;
constexpr int64_t kSettleStepMs = 20;

// What one round thread hands back. A refused start is no failure in itself: started may be false
// while failure stays empty.
struct RoundOutcome {
  bool started = false;
  int64_t metadata = 0;
  std::string failure;  // empty: every call kept its promise
};

RoundOutcome RunRound(const PluginLibrary& library, uint16_t port,
                      int64_t model_id, int32_t round_number,
                      const ChurnOptions& options) {
  RoundOutcome outcome;
  const std::string round = "model " + std::to_string(model_id) + ": ";
  // Declared before the model, so it is destroyed after it: the time limit also covers the model's
  // destruction on every return path.
  HangGuard guard("the life of " + round, kRoundTimeoutMs);
  std::string error;
  std::unique_ptr<HostedModel> hosted =
      HostedModel::Create(library, model_id, &error);
  if (!hosted) {
    outcome.failure = round + error;
    return outcome;
  }
  if (!hosted->UseServer(port, &error) ||
      !hosted->AddChannels({{10, "3"}}, &error)) {
    outcome.failure = round + error;
    return outcome;
  }
  IPluginModel2* model = hosted->model();
  if (!model->OpenModel()) {
    outcome.failure = round + "OpenModel failed";
    return outcome;
  }
  outcome.started = model->StartModel(true);
  // Runs after a refused start too, and before the stop. A server driven from this hook would
  // otherwise stay in its refusing phase for good.
  if (options.after_start) options.after_start(round_number);
  int state = -1;
  model->GetModelState(&state);
  // The chain keeps the first broken promise only; once a step fails, the later calls of the chain
  // are not made.
  if (state != (outcome.started ? kModelRunning : kModelStopped)) {
    outcome.failure = round + "StartModel said " +
                      (outcome.started ? "running" : "not running") +
                      " but the state is " + std::to_string(state);
  } else if (!model->StopModel(true)) {
    outcome.failure = round + "StopModel(true) failed";
  } else if (!model->CloseModel()) {
    outcome.failure = round + "CloseModel failed";
  }
  outcome.metadata = static_cast<int64_t>(hosted->host()->Metadata().size());
  // Every start that ran was matched by a stop, whose 3600 may follow
  // StopModel(true); after CloseModel ended the worker it is in already.
  if (outcome.started) {
    hosted->host()->WaitForCode(kNotifyConnectionLost, 1,
                                FakeHost::kCodeWaitMs);
  }
  // Taken after the close and the wait above, so the round's loss code has had its time to arrive.
  const std::vector<int> codes = hosted->host()->Codes();
  size_t restores = 0;
  size_t losses = 0;
  for (int code : codes) {
    if (code == kNotifyConnectionRestored) ++restores;
    if (code == kNotifyConnectionLost) ++losses;
  }
  // Lower bounds, not exact counts: the server may drop the connection in mid-round, and a
  // reconnect can add further codes.
  if (outcome.failure.empty() && outcome.started &&
      (restores < 2 || losses < 1)) {
    outcome.failure = round + "a started round sent " +
                      std::to_string(restores) + " restores and " +
                      std::to_string(losses) + " losses";
  }
  if (outcome.failure.empty() && !outcome.started && !codes.empty()) {
    outcome.failure = round + "a refused start sent codes";
  }
  hosted->Release();
  return outcome;
}

}  // namespace

// Polls every kSettleStepMs until no client is left and handles and threads are no higher than the
// floor. Memory is not waited for. At the deadline the last sample is returned as it is, so a real
// leak shows up in the caller's comparison instead of hanging here.
ProcessSample SettledSample(SubstituteServer* server,
                            const ProcessSample* floor) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kSettleMs);
  ProcessSample sample = SampleProcess();
  while (std::chrono::steady_clock::now() < deadline) {
    const bool clients_gone = server == nullptr || server->ClientCount() == 0;
    const bool down = floor == nullptr || (sample.handles <= floor->handles &&
                                           sample.threads <= floor->threads);
    if (clients_gone && down) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(kSettleStepMs));
    sample = SampleProcess();
  }
  return sample;
}

ChurnResult RunChurn(const PluginLibrary& library, SubstituteServer* server,
                     const ChurnOptions& options) {
  ChurnResult result;
  const int32_t parallel = options.parallel > 0 ? options.parallel : 1;
  bool warm = false;
  int64_t next_id = options.first_model_id;
  while (result.rounds_done < options.rounds) {
    // The last batch may be smaller: 20 rounds at 8 in parallel run as 8, 8 and 4.
    const int32_t batch =
        std::min(parallel, options.rounds - result.rounds_done);
    // Sized before the threads start and never resized, so each thread's pointer to its own
    // element stays valid.
    std::vector<RoundOutcome> outcomes(static_cast<size_t>(batch));
    std::vector<std::thread> threads;
    for (int32_t i = 0; i < batch; ++i) {
      const int64_t id = next_id++;
      // rounds_done does not move until the whole batch is joined, so the numbers are consecutive
      // and unique.
      const int32_t round_number = result.rounds_done + i;
      RoundOutcome* out = &outcomes[static_cast<size_t>(i)];
      threads.emplace_back([&library, server, id, round_number, &options, out] {
        *out = RunRound(library, server->port(), id, round_number, options);
      });
    }
    for (std::thread& thread : threads) thread.join();
    for (const RoundOutcome& outcome : outcomes) {
      ++result.rounds_done;
      if (outcome.started) {
        ++result.started;
      } else {
        ++result.not_started;
      }
      result.metadata += outcome.metadata;
      if (!outcome.failure.empty()) result.failures.push_back(outcome.failure);
    }
    // Checked between batches, so the sample can come later than asked: with 8 in parallel and a
    // warm-up of 50, 48 rounds are too few and it is taken after 56.
    if (!warm && result.rounds_done >= options.warmup_rounds) {
      warm = true;
      result.after_warmup = SettledSample(server, nullptr);
    }
  }
  result.after_last =
      SettledSample(server, warm ? &result.after_warmup : nullptr);
  return result;
}

void ExpectFlatChurnAgainstFlappingServer(const PluginLibrary& library,
                                          int32_t rounds) {
  FlappingOptions flapping_options;
  // Short phases, so that rounds meet every one of them; each holding phase
  // lasts kRoundsPerPhase rounds.
  flapping_options.driven = true;
  flapping_options.phases = {
      {FlapStep::kAccept, 400}, {FlapStep::kClose, 0},
      {FlapStep::kAccept, 300}, {FlapStep::kRefuse, 250},
      {FlapStep::kAccept, 300}, {FlapStep::kReset, 0},
      {FlapStep::kAccept, 300}, {FlapStep::kHalfClose, 0},
      {FlapStep::kAccept, 300},
  };
  flapping_options.send_interval_ms = 10;
  FlappingServer flapping(flapping_options);
  std::string error;
  ASSERT_TRUE(flapping.Start(&error)) << error;

  ChurnOptions options;
  options.rounds = rounds;
  options.parallel = kParallelModels;
  // A short run keeps most of its rounds for the measured part: 90 rounds warm up for 30, 1000 for
  // 50.
  options.warmup_rounds = std::min(kWarmupRounds, rounds / 3);
  // The round that ends a phase is still connected while the next steps
  // (close, reset, half-close) are taken.
  options.after_start = [&flapping](int32_t round) {
    // Round 0 is left out so that the first phase gets its rounds. Each number belongs to one
    // thread, so rounds 12, 24 and so on advance the server at most once each.
    if (round > 0 && round % kRoundsPerPhase == 0) flapping.NextPhase();
  };
  const ChurnResult result = RunChurn(library, flapping.server(), options);
  flapping.StopFlapping();

  EXPECT_EQ(result.rounds_done, rounds);
  for (const std::string& failure : result.failures) ADD_FAILURE() << failure;
  // The server both served and refused rounds.
  EXPECT_GT(result.started, 0);
  // Needs enough rounds to reach the refusing phase; a very small count fails here.
  EXPECT_GT(result.not_started, 0);
  GrowthSlack slack;
  EXPECT_EQ(GrowthProblems(result.after_warmup, result.after_last, slack), "")
      << "after " << options.warmup_rounds
      << " rounds: " << DescribeSample(result.after_warmup) << "; after "
      << rounds << ": " << DescribeSample(result.after_last);
  std::printf(
      "churn: %d rounds (%d started, %d refused), %lld frames; %s -> %s\n",
      result.rounds_done, result.started, result.not_started,
      static_cast<long long>(result.metadata),
      DescribeSample(result.after_warmup).c_str(),
      DescribeSample(result.after_last).c_str());
}

}  // namespace e2e
