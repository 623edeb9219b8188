// Two models of one library, side by side on two servers: each hears only
// its own server, and releasing one leaves the other working. On one server,
// their receivers' callbacks may stop or close each other without a hang.
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "mds/plugin_model.h"
#include "tests/e2e/hang_guard.h"
#include "tests/e2e/plugin_test.h"

namespace e2e {
namespace {

using TwoModelsTest = PluginTest;

TEST_F(TwoModelsTest, EachReceivesOnlyItsOwnStreamAndSurvivesTheOther) {
  constexpr int64_t kOtherId = 0x5EED0002;
  std::unique_ptr<SubstituteServer> other_server = NewServer();
  ASSERT_NE(other_server, nullptr);
  std::unique_ptr<HostedModel> other = NewModel(kOtherId);
  ASSERT_NE(other, nullptr);
  // The same channel ids and numbers in both: only the server tells them
  // apart.
  ASSERT_NO_FATAL_FAILURE(StartModel({{10, "3"}}));
  ASSERT_NO_FATAL_FAILURE(
      StartOn(other.get(), other_server.get(), {{10, "3"}}));

  std::vector<std::string> mine;
  std::vector<std::string> theirs;
  for (int i = 0; i < 3; ++i) {
    const std::string a = PlateFrame("3", "A-" + std::to_string(i));
    const std::string b = PlateFrame("3", "B-" + std::to_string(i));
    Send(a);
    Send(other_server.get(), b);
    mine.push_back(Delivery(10, a));
    theirs.push_back(Delivery(10, b));
  }
  ASSERT_TRUE(model_->host()->WaitForMetadata(mine.size(), kPromptMs));
  ASSERT_TRUE(other->host()->WaitForMetadata(theirs.size(), kPromptMs));
  EXPECT_EQ(DeliveriesOf(model_->host()->Metadata()), mine);
  EXPECT_EQ(DeliveriesOf(other->host()->Metadata()), theirs);
  for (const MetadataCall& call : model_->host()->Metadata()) {
    EXPECT_EQ(call.model_id, kModelId);
  }
  for (const MetadataCall& call : other->host()->Metadata()) {
    EXPECT_EQ(call.model_id, kOtherId);
  }

  // Releasing the first leaves the second connected and delivering.
  model_->Release();
  EXPECT_EQ(model_->host()->AwaitCodes({kNotifyConnectionRestored,
                                        kNotifyConnectionRestored,
                                        kNotifyConnectionLost}),
            "");
  const std::string later = PlateFrame("3", "B-LATER");
  Send(other_server.get(), later);
  ASSERT_TRUE(other->host()->WaitForText(10, later, kPromptMs));
  EXPECT_EQ(other->State(), 1);
  // The worker's 3601 of the start may arrive after the start returned.
  EXPECT_EQ(other->host()->AwaitCodes(
                {kNotifyConnectionRestored, kNotifyConnectionRestored}),
            "");
  for (const NotifyCall& call : other->host()->Notifications()) {
    EXPECT_EQ(call.model_id, kOtherId);
  }
  EXPECT_EQ(other_server->ConnectionsAccepted(), 1);
}

// What a host does when the server its models share misbehaves: each model's
// metadata callback, on its receiver, stops or closes the other at once.
TEST_F(TwoModelsTest, ReceiversThatStopOrCloseEachOtherBothReturn) {
  constexpr int64_t kOtherId = 0x5EED0002;
  constexpr int64_t kBoundMs = 20000;
  for (const bool close : {false, true}) {
    SCOPED_TRACE(close ? "CloseModel" : "StopModel(true)");
    // Before the models: their callbacks reach these until they are gone.
    std::atomic<int> arrived{0};
    std::atomic<int> results[2] = {{-1}, {-1}};
    std::unique_ptr<SubstituteServer> server = NewServer();
    ASSERT_NE(server, nullptr);
    std::unique_ptr<HostedModel> models[2] = {NewModel(kModelId),
                                              NewModel(kOtherId)};
    ASSERT_NE(models[0], nullptr);
    ASSERT_NE(models[1], nullptr);
    for (auto& model : models) {
      ASSERT_NO_FATAL_FAILURE(StartOn(model.get(), server.get(), {{10, "3"}}));
    }
    ASSERT_TRUE(server->WaitForConnections(2, kPromptMs));
    for (int i = 0; i < 2; ++i) {
      IPluginModel2* other = models[1 - i]->model();
      models[i]->host()->SetMetadataAction([&arrived, &results, i, other,
                                            close](const MetadataCall&) {
        if (results[i].load() != -1) return;
        results[i] = -2;  // acting
        // Both callbacks are in progress before either acts.
        ++arrived;
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (arrived.load() < 2 && std::chrono::steady_clock::now() < until) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        results[i] =
            (close ? other->CloseModel() : other->StopModel(true)) ? 1 : 0;
      });
    }
    Send(server.get(), PlateFrame("3", close ? "close" : "stop") + "\r\n");
    {
      HangGuard guard("two receivers acting on each other", kBoundMs);
      while (results[0].load() < 0 || results[1].load() < 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    for (int i = 0; i < 2; ++i) {
      // Neither call waited, so neither can say its request was done.
      EXPECT_EQ(results[i], 0) << i;
      FakeHost* host = models[i]->host();
      if (close) {
        EXPECT_EQ(models[i]->State(), 1)
            << i;  // a refused close changes nothing
      } else {
        ASSERT_TRUE(host->WaitForCode(kNotifyConnectionLost, 1, kPromptMs));
        EXPECT_EQ(models[i]->State(), 0) << i;
      }
    }
    // The host's own threads close them as ever, each with one 3600.
    for (auto& model : models) {
      model->Release();
      EXPECT_EQ(model->host()->CodeCount(kNotifyConnectionLost), 1u);
    }
  }
}

}  // namespace
}  // namespace e2e
