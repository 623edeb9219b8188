// Two models of one library, side by side on two servers: each hears only
// its own server, and releasing one leaves the other working.
#include <memory>
#include <string>
#include <vector>

#include "mds/plugin_model.h"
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
  for (const NotifyCall& call : other->host()->Notifications()) {
    EXPECT_EQ(call.model_id, kOtherId);
  }

  // Releasing the first leaves the second connected and delivering.
  model_->Release();
  EXPECT_EQ(
      model_->host()->Codes(),
      (std::vector<int>{kNotifyConnectionRestored, kNotifyConnectionRestored,
                        kNotifyConnectionLost}));
  const std::string later = PlateFrame("3", "B-LATER");
  Send(other_server.get(), later);
  ASSERT_TRUE(other->host()->WaitForText(10, later, kPromptMs));
  EXPECT_EQ(other->State(), 1);
  EXPECT_EQ(
      other->host()->Codes(),
      (std::vector<int>{kNotifyConnectionRestored, kNotifyConnectionRestored}));
  EXPECT_EQ(other_server->ConnectionsAccepted(), 1);
}

}  // namespace
}  // namespace e2e
