// The server ends the connection while frames are in flight: whatever it
// wrote whole before the end reaches the host, and a frame cut by the end is
// never joined with bytes of a later connection. Quick cases only: nothing
// here waits for the receiver's loss timer.
#include <memory>
#include <string>
#include <vector>

#include "mds/plugin_model.h"
#include "tests/e2e/frame_ledger.h"
#include "tests/e2e/hang_guard.h"
#include "tests/e2e/plugin_test.h"

namespace e2e {
namespace {

constexpr int64_t kChannel = 10;
constexpr int64_t kCallTimeoutMs = 20000;

const ConnectionEnding kEndings[] = {ConnectionEnding::kClose,
                                     ConnectionEnding::kHalfClose,
                                     ConnectionEnding::kReset};

class ConnectionFireTest : public PluginTest {
 protected:
  // A server of its own and a model of its own started on it, for one
  // ending's round.
  void StartRound(ConnectionEnding ending,
                  std::unique_ptr<SubstituteServer>* server,
                  std::unique_ptr<HostedModel>* model) {
    *server = NewServer();
    ASSERT_NE(*server, nullptr);
    *model = NewModel(kModelId + 1 + static_cast<int>(ending));
    ASSERT_NE(*model, nullptr);
    ASSERT_NO_FATAL_FAILURE(
        StartOn(model->get(), server->get(), {{kChannel, "3"}}));
  }
};

TEST_F(ConnectionFireTest, FramesWrittenBeforeTheEndArrive) {
  for (ConnectionEnding ending : kEndings) {
    SCOPED_TRACE(ConnectionEndingName(ending));
    std::unique_ptr<SubstituteServer> server;
    std::unique_ptr<HostedModel> model;
    ASSERT_NO_FATAL_FAILURE(StartRound(ending, &server, &model));

    // Many frames in one write, and the end right behind them.
    FrameLedger ledger;
    std::string bytes;
    std::string last;
    for (int i = 0; i < 300; ++i) {
      last = PlateFrame("3", std::string(ConnectionEndingName(ending)) + "-" +
                                 std::to_string(i));
      ledger.Record(last, true);
      bytes += last + "\r\n";
    }
    Send(server.get(), bytes);
    server->EndConnections(ending);

    FakeHost* host = model->host();
    ASSERT_TRUE(host->WaitForText(kChannel, last, kPromptMs));
    const LedgerReport report = ledger.Check(host->Metadata(), kChannel);
    EXPECT_TRUE(report.Clean()) << report.Describe();
    EXPECT_EQ(report.delivered, 300u);
    // An ended connection is not yet a lost one: the model keeps running,
    // and stopping it does not wait for the loss timer.
    EXPECT_EQ(model->State(), 1);
    {
      HangGuard guard("StopModel(true) on an ended connection", kCallTimeoutMs);
      EXPECT_TRUE(model->model()->StopModel(true));
    }
    // The 3600 of the stop may come just after StopModel(true) returns.
    const std::vector<int> codes = {kNotifyConnectionRestored,
                                    kNotifyConnectionRestored,
                                    kNotifyConnectionLost};
    EXPECT_EQ(host->AwaitCodes(codes), "");
  }
}

TEST_F(ConnectionFireTest, CutFrameIsNotJoinedWithTheNextConnection) {
  for (ConnectionEnding ending : kEndings) {
    SCOPED_TRACE(ConnectionEndingName(ending));
    std::unique_ptr<SubstituteServer> server;
    std::unique_ptr<HostedModel> model;
    ASSERT_NO_FATAL_FAILURE(StartRound(ending, &server, &model));
    FakeHost* host = model->host();

    const std::string tag = std::string(ConnectionEndingName(ending)) + "-";
    const std::string before = PlateFrame("3", tag + "before");
    const std::string cut = PlateFrame("3", tag + "cut");
    const std::string after = PlateFrame("3", tag + "after");
    const size_t half = cut.find("<PostId>") + 3;
    Send(server.get(), before + "\r\n" + cut.substr(0, half));
    ASSERT_TRUE(host->WaitForText(kChannel, before, kPromptMs));
    server->EndConnections(ending);

    // The host restarts the model: a new connection, whose first bytes are
    // the rest of the cut frame.
    IPluginModel2* plugin = model->model();
    {
      HangGuard guard("restarting after the connection ended", kCallTimeoutMs);
      ASSERT_TRUE(plugin->StopModel(true));
      ASSERT_TRUE(plugin->StartModel(true));
    }
    ASSERT_TRUE(server->WaitForConnections(2, kPromptMs));
    ASSERT_TRUE(server->WaitForClient(kPromptMs));
    Send(server.get(), cut.substr(half) + "\r\n" + after + "\r\n");
    ASSERT_TRUE(host->WaitForText(kChannel, after, kPromptMs));
    EXPECT_EQ(DeliveriesOf(host->Metadata()),
              (std::vector<std::string>{Delivery(kChannel, before),
                                        Delivery(kChannel, after)}));
    // The worker's 3601 of the second start may come just after
    // StartModel(true) returns, even after the frames.
    const std::vector<int> codes = {
        kNotifyConnectionRestored, kNotifyConnectionRestored,
        kNotifyConnectionLost, kNotifyConnectionRestored,
        kNotifyConnectionRestored};
    EXPECT_EQ(host->AwaitCodes(codes), "");
  }
}

}  // namespace
}  // namespace e2e
