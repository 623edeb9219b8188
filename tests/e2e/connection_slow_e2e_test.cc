// Connection loss, reconnection and the automatic restart, timed by the
// plug-in's real clocks: a loss is declared once reads have failed for more
// than 10 whole seconds (so at least 11 s after the last good read), and a
// failed start is retried more than 10 s after it.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "mds/plugin_model.h"
#include "tests/e2e/plugin_test.h"
#include "tests/e2e/timer_bounds.h"

namespace e2e {
namespace {

using ConnectionSlowTest = PluginTest;

double SecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// The arrival of the n-th (from 1) notification with this code.
Clock::time_point NthCodeAt(const FakeHost& host, int code, size_t n) {
  size_t seen = 0;
  for (const NotifyCall& call : host.Notifications()) {
    if (call.code == code && ++seen == n) return call.at;
  }
  ADD_FAILURE() << "no notification " << code << " number " << n;
  return Clock::time_point();
}

class ConnectedTest : public ConnectionSlowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ConnectionSlowTest::SetUp());
    ASSERT_NO_FATAL_FAILURE(StartModel({{10, "3"}}));
    ASSERT_TRUE(
        model_->host()->WaitForCode(kNotifyConnectionRestored, 2, kPromptMs));
  }

  // The first 3600 arrives inside the loss window counted from `closed_at`.
  void ExpectFirstLossInWindow(Clock::time_point closed_at) {
    FakeHost* host = model_->host();
    ASSERT_TRUE(host->WaitForCode(kNotifyConnectionLost, 1, kLossWaitMs));
    const double lost_after =
        SecondsBetween(closed_at, NthCodeAt(*host, kNotifyConnectionLost, 1));
    EXPECT_GE(lost_after, kLossMinSeconds);
    EXPECT_LE(lost_after, kLossMaxSeconds);
  }

  // Frames sent one after the other, each once the previous has arrived,
  // so the receiver's last good read is known to within a pass; returns
  // right after the last delivery.
  void PingPong(const std::string& tag, int count) {
    for (int i = 0; i < count; ++i) {
      const std::string frame = PlateFrame("3", tag + std::to_string(i));
      Send(frame);
      ASSERT_TRUE(model_->host()->WaitForText(10, frame, kPromptMs));
    }
  }
};

TEST_F(ConnectedTest, ServerClosesThenAcceptsAgain) {
  ASSERT_NO_FATAL_FAILURE(PingPong("K-", 3));
  const Clock::time_point closed_at = Clock::now();
  server_->CloseClients();

  ASSERT_NO_FATAL_FAILURE(ExpectFirstLossInWindow(closed_at));
  FakeHost* host = model_->host();

  // The server still listens: the receiver connects again at once.
  ASSERT_TRUE(host->WaitForCode(kNotifyConnectionRestored, 3, kPromptMs));
  EXPECT_EQ(
      host->AwaitCodes({kNotifyConnectionRestored, kNotifyConnectionRestored,
                        kNotifyConnectionLost, kNotifyConnectionRestored}),
      "");
  ASSERT_TRUE(server_->WaitForConnections(2, kPromptMs));
  ASSERT_TRUE(server_->WaitForClient(kPromptMs));
  // The model itself never stopped, and the new connection delivers.
  EXPECT_EQ(model_->State(), 1);
  const std::string again = PlateFrame("3", "R-1");
  Send(again);
  EXPECT_TRUE(host->WaitForText(10, again, kPromptMs));
}

// Reads that wait out their time-out keep the line good until they return,
// so a quiet connection closed mid-read still gets its whole loss window.
TEST_F(ConnectedTest, QuietServerThatClosesIsLostAfterMoreThanTenSeconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(5000));
  const Clock::time_point closed_at = Clock::now();
  server_->CloseClients();

  ExpectFirstLossInWindow(closed_at);
}

TEST_F(ConnectedTest, ServerThatStaysDownIsLostAboutEveryElevenSeconds) {
  ASSERT_NO_FATAL_FAILURE(PingPong("K-", 3));
  ASSERT_TRUE(server_->StopListening());
  const Clock::time_point closed_at = Clock::now();
  server_->CloseClients();

  FakeHost* host = model_->host();
  ASSERT_TRUE(host->WaitForCode(kNotifyConnectionLost, 2, 2 * kLossWaitMs));
  const Clock::time_point first = NthCodeAt(*host, kNotifyConnectionLost, 1);
  const Clock::time_point second = NthCodeAt(*host, kNotifyConnectionLost, 2);
  EXPECT_GE(SecondsBetween(closed_at, first), kLossMinSeconds);
  EXPECT_LE(SecondsBetween(closed_at, first), kLossMaxSeconds);
  EXPECT_GE(SecondsBetween(first, second), kLossMinSeconds);
  EXPECT_LE(SecondsBetween(first, second), kLossMaxSeconds);
  // No restore while nothing can be reached; the model keeps running.
  EXPECT_EQ(
      host->AwaitCodes({kNotifyConnectionRestored, kNotifyConnectionRestored,
                        kNotifyConnectionLost, kNotifyConnectionLost}),
      "");
  EXPECT_EQ(server_->ConnectionsAccepted(), 1);
  EXPECT_EQ(model_->State(), 1);
}

TEST_F(ConnectedTest, SilentServerIsNeverLost) {
  FakeHost* host = model_->host();
  EXPECT_FALSE(host->WaitForCode(kNotifyConnectionLost, 1, 15000));
  const std::string frame = PlateFrame("3", "Q-1");
  Send(frame);
  EXPECT_TRUE(host->WaitForText(10, frame, kPromptMs));
  EXPECT_EQ(
      host->AwaitCodes({kNotifyConnectionRestored, kNotifyConnectionRestored}),
      "");
  EXPECT_EQ(server_->ConnectionsAccepted(), 1);
}

TEST_F(ConnectionSlowTest, FailedStartIsRetriedUntilTheServerListens) {
  ASSERT_TRUE(server_->StopListening());
  std::string error;
  ASSERT_TRUE(model_->UseServer(server_->port(), &error)) << error;
  ASSERT_TRUE(model_->AddChannels({{10, "3"}}, &error)) << error;
  EXPECT_FALSE(model_->Start(&error));
  const Clock::time_point failed_at = Clock::now();
  EXPECT_EQ(model_->LastErrorText(), "Failed to connect to target VED URI.");
  EXPECT_EQ(model_->State(), 0);
  ASSERT_TRUE(server_->Listen(&error)) << error;

  FakeHost* host = model_->host();
  ASSERT_TRUE(host->WaitForCode(kNotifyConnectionRestored, 2, kLossWaitMs));
  const double restarted_after =
      SecondsBetween(failed_at, NthCodeAt(*host, kNotifyConnectionRestored, 1));
  EXPECT_GE(restarted_after, kRestartMinSeconds);
  EXPECT_LE(restarted_after, kRestartMaxSeconds);
  // The failed start itself sent nothing.
  EXPECT_EQ(
      host->AwaitCodes({kNotifyConnectionRestored, kNotifyConnectionRestored}),
      "");
  EXPECT_EQ(model_->State(), 1);
  ASSERT_TRUE(server_->WaitForClient(kPromptMs));
  const std::string frame = PlateFrame("3", "S-1");
  Send(frame);
  EXPECT_TRUE(host->WaitForText(10, frame, kPromptMs));
}

}  // namespace
}  // namespace e2e
