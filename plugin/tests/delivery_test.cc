#include "plugin/delivery.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "plugin/tests/hosted_model_test.h"
#include "plugin/tests/wait_until.h"

namespace plugin_test {
namespace {

using CodeList = std::vector<int>;

using DeliveryTest = HostedModelTest;

TEST_F(DeliveryTest, NullModelOrTextDoesNothing) {
  DeliverMessage(kConnectionLostMarker, 19, nullptr);
  DeliverMessage("plate", 5, nullptr);
  DeliverConnectionMarker(kConnectionRestoreMarker, 23, nullptr);
  DeliverMessage(nullptr, 0, model_.get());
  DeliverConnectionMarker(nullptr, 0, model_.get());
  EXPECT_TRUE(log_.Calls().empty());
  EXPECT_EQ(host_.AwaitCodes({}), "");
}

TEST_F(DeliveryTest, OrdinaryMessagesGoToOnMessageWithTheirLength) {
  const std::vector<std::string> texts = {
      "<OMSG><channel>3</channel></OMSG>",
      "##CONNECTION_LOST## ",    // a trailing blank: not the marker
      " ##CONNECTION_LOST##",    // a leading blank
      "##connection_lost##",     // compared case-sensitively
      "##CONNECTION_LOST",       // a prefix of the marker
      "##CONNECTION_RESTORE##",  // only the connection-marker road knows it
      "",
  };
  for (const std::string& text : texts) {
    DeliverMessage(text.c_str(), static_cast<int>(text.size()), model_.get());
  }
  EXPECT_EQ(log_.Messages(), texts);
  std::vector<int> lengths;
  for (const std::string& text : texts) {
    lengths.push_back(static_cast<int>(text.size()));
  }
  EXPECT_EQ(log_.MessageLengths(), lengths);
  EXPECT_FALSE(model_->AutoRestartArmedForTest());
  EXPECT_EQ(host_.AwaitCodes({}), "");
}

// The text has six characters but 3 is reported, so the length comes from the caller and is not
// measured again.
TEST_F(DeliveryTest, TheLengthIsPassedAsGiven) {
  DeliverMessage("abcdef", 3, model_.get());
  EXPECT_EQ(log_.MessageLengths(), std::vector<int>({3}));
}

TEST_F(DeliveryTest, LostMarkerAsAMessageIsOrdinaryTextAndStopsNothing) {
  // Losses travel as connection markers only; a message never stops the
  // model nor re-arms its restart behind the machine's back.
  ASSERT_TRUE(model_->OpenModel());
  ASSERT_TRUE(model_->StartModel(true));
  ASSERT_TRUE(model_->StopModel(true));
  ASSERT_TRUE(host_.WaitForCodes(2, kDefaultWaitMs));
  DeliverMessage(kConnectionLostMarker,
                 static_cast<int>(std::strlen(kConnectionLostMarker)),
                 model_.get());
  EXPECT_FALSE(model_->AutoRestartArmedForTest());
  EXPECT_EQ(log_.Messages(), std::vector<std::string>({kConnectionLostMarker}));
  ASSERT_TRUE(model_->StartModel(true));
  DeliverMessage(kConnectionLostMarker,
                 static_cast<int>(std::strlen(kConnectionLostMarker)),
                 model_.get());
  // A cycle after the delivery.
  ASSERT_TRUE(model_->PostRequestForTest(42, true));
  EXPECT_EQ(State(), kModelRunning);
  EXPECT_EQ(log_.Count("OnStop"), 1);
}

TEST_F(DeliveryTest, ConnectionMarkersBecomeCodesOnTheCallingThread) {
  DeliverConnectionMarker(kConnectionLostMarker, 20, model_.get());
  DeliverConnectionMarker(kConnectionRestoreMarker, 23, model_.get());
  EXPECT_EQ(
      host_.AwaitCodes({kNotifyConnectionLost, kNotifyConnectionRestored}), "");
  for (const NotifyCall& call : host_.Notifications()) {
    EXPECT_EQ(call.thread, std::this_thread::get_id());
    EXPECT_EQ(call.model_id, TestModel::kModelId);
  }
  // Markers touch neither the state nor the restart nor OnMessage.
  EXPECT_EQ(State(), kModelStopped);
  EXPECT_FALSE(model_->AutoRestartArmedForTest());
  EXPECT_TRUE(log_.Calls().empty());
}

TEST_F(DeliveryTest, OtherTextsOnTheMarkerRoadDoNothing) {
  for (const char* text :
       {"##CONNECTION_LOST## ", "##CONNECTION_RESTORE## ",
        "##connection_lost##", "##CONNECTION_RESTORE", "", "<OMSG></OMSG>"}) {
    DeliverConnectionMarker(text, static_cast<int>(std::strlen(text)),
                            model_.get());
  }
  EXPECT_EQ(host_.AwaitCodes({}), "");
  EXPECT_TRUE(log_.Calls().empty());
}

TEST_F(DeliveryTest, MarkerWithoutANotifyCallbackDoesNothing) {
  model_->SetNotifyCallback(nullptr, &host_);
  DeliverConnectionMarker(kConnectionLostMarker, 20, model_.get());
  DeliverConnectionMarker(kConnectionRestoreMarker, 23, model_.get());
  host_.Attach(model_.get());
  DeliverConnectionMarker(kConnectionRestoreMarker, 23, model_.get());
  EXPECT_EQ(host_.AwaitCodes({kNotifyConnectionRestored}), "");
}

// Of the four sends, 5 and 8 arrive. Send 6 has a function without a context and send 7 a context
// without a function, and neither is replayed once both are set again.
TEST_F(DeliveryTest, MetadataNeedsBothTheFunctionAndTheContext) {
  model_->SendMetadata(5, "abc", 3);
  model_->SetMetadataCallback(&FakeHost::OnMetadata, nullptr);
  model_->SendMetadata(6, "def", 3);
  model_->SetMetadataCallback(nullptr, &host_);
  model_->SendMetadata(7, "ghi", 3);
  // The model id is read at the time of sending: the first call carries kModelId and the last one
  // 99.
  model_->SetModelId(99);
  host_.Attach(model_.get());
  // Length 4 cuts the five characters to "jklm".
  model_->SendMetadata(8, "jklmn", 4);
  const std::vector<MetadataCall> calls = host_.Metadata();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].model_id, TestModel::kModelId);
  EXPECT_EQ(calls[0].channel_id, 5);
  EXPECT_EQ(calls[0].text, "abc");
  EXPECT_EQ(calls[1].model_id, 99);
  EXPECT_EQ(calls[1].channel_id, 8);
  EXPECT_EQ(calls[1].text, "jklm");
  EXPECT_EQ(calls[1].length, 4);
}

}  // namespace
}  // namespace plugin_test
