// Faults that only the receiver's real loss timer resolves: the server
// closes, half-closes, resets, resets the reconnection, refuses the
// reconnection, stays silent, or flaps for over a minute. The host gets one
// 3600 per loss and one 3601 per reconnection, every frame written whole to
// a connection, and never a frame joined across connections.
#include <chrono>
#include <cstdio>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "mds/plugin_model.h"
#include "tests/e2e/code_sequence.h"
#include "tests/e2e/flapping_server.h"
#include "tests/e2e/frame_ledger.h"
#include "tests/e2e/hang_guard.h"
#include "tests/e2e/plugin_test.h"
#include "tests/e2e/timer_bounds.h"

namespace e2e {
namespace {

constexpr int64_t kChannel = 10;
constexpr int64_t kCallTimeoutMs = 30000;
// Long enough for a refused connection attempt, far below a loss window.
constexpr int64_t kRefusedAttemptMs = 500;

enum class Fault {
  kClose,               // FIN, then the reconnection is accepted
  kHalfClose,           // the server stops sending but keeps reading
  kReset,               // RST in the middle of a frame
  kResetReconnection,   // FIN; the reconnection is accepted and reset
  kRefuseReconnection,  // FIN and no listener for the first reconnection
};

struct FaultCase {
  const char* name;
  Fault fault;
  std::vector<int> codes;  // what the host receives, start to recovery
  int64_t connections;     // accepted by the server in all
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const FaultCase& fault, std::ostream* out) { *out << fault.name; }

class FaultSlowTest : public PluginTest,
                      public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultSlowTest, LostOnceReconnectsAndDeliversWholeFramesOnly) {
  const FaultCase& fault = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartModel({{kChannel, "3"}}));
  FakeHost* host = model_->host();
  ASSERT_TRUE(host->WaitForCode(kNotifyConnectionRestored, 2, kPromptMs));

  // Whole frames, then the first part of one that the fault cuts.
  std::vector<std::string> expected;
  std::string bytes;
  for (int i = 0; i < 3; ++i) {
    const std::string frame = PlateFrame("3", "before-" + std::to_string(i));
    expected.push_back(Delivery(kChannel, frame));
    bytes += frame + "\r\n";
  }
  const std::string cut = PlateFrame("3", "cut");
  const size_t half = cut.find("<PostId>") + 4;
  Send(bytes + cut.substr(0, half));
  ASSERT_TRUE(host->WaitForMetadata(3, kPromptMs));

  switch (fault.fault) {
    case Fault::kClose:
    case Fault::kResetReconnection:
      server_->EndConnections(ConnectionEnding::kClose);
      break;
    case Fault::kHalfClose:
      server_->EndConnections(ConnectionEnding::kHalfClose);
      break;
    case Fault::kReset:
      server_->EndConnections(ConnectionEnding::kReset);
      break;
    case Fault::kRefuseReconnection:
      server_->EndConnections(ConnectionEnding::kRefuse);
      ASSERT_FALSE(server_->listening());
      break;
  }
  ASSERT_TRUE(host->WaitForCode(kNotifyConnectionLost, 1, kLossWaitMs));
  if (fault.fault == Fault::kResetReconnection) {
    ASSERT_TRUE(server_->WaitForConnections(2, kPromptMs));
    // A reset that overtakes the model's own view of its connect would fail
    // the attempt instead (as it should), and the codes would differ.
    ASSERT_TRUE(host->WaitForCode(kNotifyConnectionRestored, 3, kPromptMs));
    server_->ResetClients();
    ASSERT_TRUE(host->WaitForCode(kNotifyConnectionLost, 2, kLossWaitMs));
  }
  if (fault.fault == Fault::kRefuseReconnection) {
    // The attempt made right after the 3600 must still meet the closed port
    // (a refused connect on loopback takes about a millisecond): listening
    // at once would race it, and win it now and then under wine.
    std::this_thread::sleep_for(std::chrono::milliseconds(kRefusedAttemptMs));
    std::string error;
    ASSERT_TRUE(server_->Listen(&error)) << error;
    ASSERT_TRUE(host->WaitForCode(kNotifyConnectionLost, 2, kLossWaitMs));
  }
  ASSERT_TRUE(host->WaitForCode(kNotifyConnectionRestored,
                                3 + (fault.fault == Fault::kResetReconnection),
                                kPromptMs));
  ASSERT_TRUE(server_->WaitForConnections(fault.connections, kPromptMs));
  ASSERT_TRUE(server_->WaitForClient(kPromptMs));

  // The rest of the cut frame opens the new connection's stream.
  const std::string after = PlateFrame("3", "after");
  Send(cut.substr(half) + "\r\n" + after + "\r\n");
  ASSERT_TRUE(host->WaitForText(kChannel, after, kPromptMs));
  expected.push_back(Delivery(kChannel, after));
  EXPECT_EQ(DeliveriesOf(host->Metadata()), expected);
  EXPECT_EQ(host->AwaitCodes(fault.codes), "");
  EXPECT_EQ(CodeSequenceProblem(host->Codes()), "");
  EXPECT_EQ(server_->ConnectionsAccepted(), fault.connections);
  // The losses were the connection's, not the model's.
  EXPECT_EQ(model_->State(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultSlowTest,
    ::testing::Values(
        FaultCase{"OrderlyClose",
                  Fault::kClose,
                  {kNotifyConnectionRestored, kNotifyConnectionRestored,
                   kNotifyConnectionLost, kNotifyConnectionRestored},
                  2},
        FaultCase{"HalfClose",
                  Fault::kHalfClose,
                  {kNotifyConnectionRestored, kNotifyConnectionRestored,
                   kNotifyConnectionLost, kNotifyConnectionRestored},
                  2},
        FaultCase{"ResetMidFrame",
                  Fault::kReset,
                  {kNotifyConnectionRestored, kNotifyConnectionRestored,
                   kNotifyConnectionLost, kNotifyConnectionRestored},
                  2},
        FaultCase{"ResetDuringReconnection",
                  Fault::kResetReconnection,
                  {kNotifyConnectionRestored, kNotifyConnectionRestored,
                   kNotifyConnectionLost, kNotifyConnectionRestored,
                   kNotifyConnectionLost, kNotifyConnectionRestored},
                  3},
        FaultCase{"RefusedReconnection",
                  Fault::kRefuseReconnection,
                  {kNotifyConnectionRestored, kNotifyConnectionRestored,
                   kNotifyConnectionLost, kNotifyConnectionLost,
                   kNotifyConnectionRestored},
                  2}),
    [](const ::testing::TestParamInfo<FaultCase>& param) {
      return std::string(param.param.name);
    });

using ConnectionFireSlowTest = PluginTest;

TEST_F(ConnectionFireSlowTest, SilentServerIsNotLostAndStopStaysPrompt) {
  ASSERT_NO_FATAL_FAILURE(StartModel({{kChannel, "3"}}));
  FakeHost* host = model_->host();
  // Longer than the loss threshold, without a byte.
  EXPECT_FALSE(host->WaitForCode(kNotifyConnectionLost, 1, 12500));
  const Clock::time_point asked = Clock::now();
  {
    HangGuard guard("StopModel(true) on a silent connection", kCallTimeoutMs);
    EXPECT_TRUE(model_->model()->StopModel(true));
  }
  const int64_t took_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                              Clock::now() - asked)
                              .count();
  EXPECT_LT(took_ms, kStopBoundMs);
  std::printf("stop on a silent connection took %lld ms\n",
              static_cast<long long>(took_ms));
  EXPECT_EQ(
      host->AwaitCodes({kNotifyConnectionRestored, kNotifyConnectionRestored,
                        kNotifyConnectionLost}),
      "");
  EXPECT_EQ(server_->ConnectionsAccepted(), 1);
}

TEST_F(ConnectionFireSlowTest, FrameSpreadOverMoreThanTheLossTimerArrives) {
  // Each piece is a good read, and a quiet line between them is no failure,
  // so a frame may take longer than the loss timer to come in.
  const struct {
    const char* name;
    size_t piece;      // bytes per write
    int32_t delay_ms;  // between two writes
  } kSpreads[] = {
      {"a byte every 100 ms", 1, 100},
      {"two halves 12 s apart", 0, 12000},
  };
  ASSERT_NO_FATAL_FAILURE(StartModel({{kChannel, "3"}}));
  FakeHost* host = model_->host();
  std::vector<std::string> expected;
  for (const auto& spread : kSpreads) {
    SCOPED_TRACE(spread.name);
    const std::string frame = PlateFrame("3", spread.name);
    std::vector<std::string> pieces;
    if (spread.piece == 0) {
      pieces = {frame.substr(0, frame.size() / 2),
                frame.substr(frame.size() / 2)};
    } else {
      for (size_t at = 0; at < frame.size(); at += spread.piece) {
        pieces.push_back(frame.substr(at, spread.piece));
      }
    }
    ASSERT_EQ(server_->SendChunks(pieces, spread.delay_ms), 1);
    ASSERT_TRUE(host->WaitForText(kChannel, frame, kPromptMs));
    expected.push_back(Delivery(kChannel, frame));
  }
  EXPECT_EQ(DeliveriesOf(host->Metadata()), expected);
  EXPECT_EQ(
      host->AwaitCodes({kNotifyConnectionRestored, kNotifyConnectionRestored}),
      "");
  EXPECT_EQ(server_->ConnectionsAccepted(), 1);
}

// The host stops and closes the model from inside the codes the receiver
// sends on its own thread while it reconnects: both calls refuse at once,
// and the stop they asked for still happens.
class ReconnectionCallbackSlowTest : public PluginTest,
                                     public ::testing::WithParamInterface<int> {
};

TEST_P(ReconnectionCallbackSlowTest, StopAndCloseRefuseAtOnce) {
  // 3600 as the loss is declared, 3601 as the reconnection succeeds.
  const int code = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartModel({{kChannel, "3"}}));
  FakeHost* host = model_->host();
  ASSERT_TRUE(host->WaitForCode(kNotifyConnectionRestored, 2, kPromptMs));
  IPluginModel2* plugin = model_->model();
  std::mutex mutex;
  std::vector<bool> results;
  // The first such code from now on is the receiver's.
  host->SetNotifyAction([&](const NotifyCall& call) {
    std::lock_guard<std::mutex> lock(mutex);
    if (call.code != code || !results.empty()) return;
    results.push_back(plugin->StopModel(true));
    results.push_back(plugin->CloseModel());
  });
  server_->CloseClients();
  ASSERT_TRUE(host->WaitForCode(kNotifyConnectionLost, 2, kLossWaitMs));
  {
    HangGuard guard("CloseModel after a reconnection callback", kCallTimeoutMs);
    EXPECT_TRUE(plugin->CloseModel());
  }
  host->SetNotifyAction(nullptr);
  EXPECT_EQ(results, (std::vector<bool>{false, false}));
  EXPECT_EQ(model_->State(), 0);
  // Loss, reconnection, then the requested stop.
  EXPECT_EQ(
      host->AwaitCodes({kNotifyConnectionRestored, kNotifyConnectionRestored,
                        kNotifyConnectionLost, kNotifyConnectionRestored,
                        kNotifyConnectionLost}),
      "");
}

INSTANTIATE_TEST_SUITE_P(Codes, ReconnectionCallbackSlowTest,
                         ::testing::Values(kNotifyConnectionLost,
                                           kNotifyConnectionRestored),
                         [](const ::testing::TestParamInfo<int>& param) {
                           return param.param == kNotifyConnectionLost
                                      ? "OnLoss"
                                      : "OnReconnection";
                         });

TEST_F(ConnectionFireSlowTest, FlappingServerForOverAMinute) {
  constexpr int64_t kFlapMs = 75000;
  FrameLedger ledger;
  FlappingOptions options;
  // A 7 s loop. A loss is declared about 11 s after a connection ends, so
  // the reconnections drift through the loop: worked through for losses
  // 11.0-11.6 s after the end, a start up to 2 s late and phases up to 4 %
  // long, 75 s give six losses, four accepted reconnections and two
  // refused ones.
  options.phases = {
      {FlapStep::kAccept, 2300}, {FlapStep::kHalfClose, 0},
      {FlapStep::kRefuse, 2700}, {FlapStep::kAccept, 900},
      {FlapStep::kClose, 0},     {FlapStep::kAccept, 1000},
      {FlapStep::kReset, 100},
  };
  options.send_interval_ms = 25;
  options.ledger = &ledger;
  FlappingServer flapping(options);
  std::string error;
  ASSERT_TRUE(flapping.Start(&error)) << error;
  ASSERT_NO_FATAL_FAILURE(
      StartOn(model_.get(), flapping.server(), {{kChannel, "3"}}));
  FakeHost* host = model_->host();

  HangGuard guard("a model on a flapping server", kFlapMs + 60000);
  std::this_thread::sleep_for(std::chrono::milliseconds(kFlapMs));
  flapping.StopFlapping();
  // Frames arrive in stream order across connections, since the receiver
  // reads each connection to its end before it makes the next one.
  const std::vector<std::string> must_arrive = ledger.MustArrive();
  ASSERT_FALSE(must_arrive.empty());
  ASSERT_TRUE(host->WaitForText(kChannel, must_arrive.back(), kPromptMs));
  const LedgerReport report = ledger.Check(host->Metadata(), kChannel);
  EXPECT_TRUE(report.Clean()) << report.Describe();
  EXPECT_EQ(model_->State(), 1);

  // The worker's 3601 of the start may still be on its way.
  ASSERT_TRUE(host->WaitForCode(kNotifyConnectionRestored, 2, kPromptMs));
  const std::vector<int> codes = host->Codes();
  EXPECT_EQ(CodeSequenceProblem(codes), "");
  int64_t losses = 0;
  int64_t restores = 0;
  for (size_t i = 2; i < codes.size(); ++i) {
    (codes[i] == kNotifyConnectionLost ? losses : restores) += 1;
  }
  // Every connection the server accepted after the first was a reconnection
  // that reported itself; one that the kernel completed just before the
  // listener closed reports too without being accepted.
  const int64_t reconnections = flapping.server()->ConnectionsAccepted() - 1;
  EXPECT_GE(restores, reconnections);
  EXPECT_LE(restores, reconnections + flapping.StepsTaken(FlapStep::kRefuse));
  EXPECT_GE(losses, 4);
  EXPECT_GE(restores, 3);
  EXPECT_GT(losses, restores) << "no reconnection was refused";
  std::printf(
      "flapping: %lld losses, %lld reconnections, %lld accepted, %zu frames, "
      "%s",
      static_cast<long long>(losses), static_cast<long long>(restores),
      static_cast<long long>(flapping.server()->ConnectionsAccepted()),
      must_arrive.size(), report.Describe().c_str());

  const Clock::time_point asked = Clock::now();
  EXPECT_TRUE(model_->model()->StopModel(true));
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() -
                                                                  asked)
                .count(),
            kStopBoundMs);
}

}  // namespace
}  // namespace e2e
