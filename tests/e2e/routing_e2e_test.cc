// Routing as the host sees it: which channels receive which frames of a
// stream that the substitute server writes in one go.
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/plugin_test.h"

namespace e2e {
namespace {

using RoutingTest = PluginTest;

// One piece of the stream and the channels that must receive its frame.
struct RouteCase {
  const char* name;
  std::string sent;                // written to the stream as it stands
  // Read once per receiver when the expected list is built, so where receivers is empty it plays
  // no part in the check. It differs from sent where line ends or noise surround the frame.
  std::string frame;               // what a receiving channel gets
  std::vector<int64_t> receivers;  // in this order
};

// Every delivery came for this model, with the length of its text, on one
// thread that is none of the test's.
void ExpectWellFormed(const std::vector<MetadataCall>& calls,
                      int64_t model_id) {
  std::set<std::thread::id> threads;
  for (const MetadataCall& call : calls) {
    EXPECT_EQ(call.model_id, model_id);
    EXPECT_EQ(call.length, static_cast<int>(call.text.size()));
    threads.insert(call.thread);
  }
  // At most one, not exactly one, so an empty list of calls passes too.
  EXPECT_LE(threads.size(), 1u);
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

TEST_F(RoutingTest, StreamOfSeveralMessagesPerWrite) {
  // Top level, in this order: 10 (3), 20 (left at its default), 30 (3),
  // 40 (7, disabled), 50 (12), 60 (9) with the child 61 (default 0).
  std::string error;
  // A fatal failure inside a helper only leaves the helper. The wrapper ends the test here too, so
  // nothing below runs on a model that failed to start.
  ASSERT_NO_FATAL_FAILURE(StartModel({{10, "3"}}));
  IPluginModel2* model = model_->model();
  // Added through the bare interface, which takes no number, so channel 20 stays at the default
  // that the "0" cases rely on.
  ASSERT_TRUE(model->AddChannel(kModelId, 20, HostedModel::kPlateChannelType));
  ASSERT_TRUE(model_->AddChannels({{30, "3"}, {40, "7"}, {50, "12"}, {60, "9"}},
                                  &error))
      << error;
  ASSERT_TRUE(model->SetChannelEnabled(40, false));
  // The first argument is the parent: kModelId puts a channel at the top level, 60 makes 61 its
  // child.
  ASSERT_TRUE(model->AddChannel(60, 61, HostedModel::kPlateChannelType));
  // Shows that the child exists. Without it, the cases that expect nothing at 61 would pass for
  // the wrong reason.
  int children = 0;
  ASSERT_TRUE(model->GetChildChannelCount(60, &children));
  ASSERT_EQ(children, 1);
  EXPECT_EQ(model_->session()->ChannelSettings(20),
            (std::vector<Setting>{{"VedUriEditGlobalID", "0"}}));

  const std::string watchdog_case =
      "<OMSG><Event>watchdog</Event><channel>3</channel>"
      "<PostId>P-10</PostId></OMSG>";
  const std::string framed = PlateFrame("3", "P-11");
  // The cases are joined into one stream, so what one sends sits directly against the next. Each
  // routed frame has its own PostId, which keeps the deliveries of different cases apart in the
  // comparison.
  const std::vector<RouteCase> kCases = {
      {"a number reaches each of its channels, in channel order",
       PlateFrame("3", "P-1") + "\r\n",
       PlateFrame("3", "P-1"),
       {10, 30}},
      {"a keep-alive reaches nobody",
       KeepAliveFrame() + "\r\n",
       KeepAliveFrame(),
       {}},
      {"number 0 reaches the channels at 0, not the child",
       PlateFrame("0", "P-2") + "\r\n",
       PlateFrame("0", "P-2"),
       {20}},
      {"a non-number counts as 0",
       PlateFrame("abc", "P-3"),
       PlateFrame("abc", "P-3"),
       {20}},
      {"an empty channel element counts as 0",
       PlateFrame("", "P-4"),
       PlateFrame("", "P-4"),
       {20}},
      {"a disabled channel still receives",
       PlateFrame("7", "P-5"),
       PlateFrame("7", "P-5"),
       {40}},
      {"spaces and line breaks in the number are ignored",
       PlateFrame(" 1\r\n2 ", "P-6"),
       PlateFrame(" 1\r\n2 ", "P-6"),
       {50}},
      {"an unmapped number reaches nobody",
       PlateFrame("5", "P-7"),
       PlateFrame("5", "P-7"),
       {}},
      {"no PostId reaches nobody",
       FrameWithoutPostId("3"),
       FrameWithoutPostId("3"),
       {}},
      {"no channel element reaches nobody",
       "<OMSG><PostId>P-8</PostId></OMSG>",
       "<OMSG><PostId>P-8</PostId></OMSG>",
       {}},
      {"child channels never receive",
       PlateFrame("9", "P-9"),
       PlateFrame("9", "P-9"),
       {60}},
      {"a keep-alive in another letter case is a message",
       watchdog_case,
       watchdog_case,
       {10, 30}},
      {"bytes around a frame are not delivered",
       "noise\r\n" + framed + "tail",
       framed,
       {10, 30}},
  };
  // Only channel 50 has number 12, so the sentinel adds exactly one delivery and that one is the
  // last. The P-6 frame also resolves to 12, but its text differs, so the wait cannot mistake it
  // for the sentinel.
  const std::string sentinel = PlateFrame("12", "END");

  std::string stream;
  std::vector<std::string> expected;
  for (const RouteCase& route : kCases) {
    stream += route.sent;
    // Two receivers give two neighbouring entries, none gives no entry. The table yields 12
    // deliveries, 13 with the sentinel.
    for (int64_t channel : route.receivers) {
      expected.push_back(Delivery(channel, route.frame));
    }
  }
  stream += sentinel;
  expected.push_back(Delivery(50, sentinel));

  Send(stream);
  // Frames are delivered in stream order: once the last one has come, every
  // earlier one has been routed.
  ASSERT_TRUE(model_->host()->WaitForText(50, sentinel, kPromptMs));
  const std::vector<MetadataCall> calls = model_->host()->Metadata();
  // Comparing the whole list catches a missing, extra, repeated or misplaced delivery at once.
  EXPECT_EQ(DeliveriesOf(calls), expected);
  ExpectWellFormed(calls, kModelId);
}

TEST_F(RoutingTest, TwoChannelsOfOneNumberGetIdenticalText) {
  // The ids are added out of numerical order, 7 before 3, so the checks below tell the order of
  // adding from the order of ids.
  ASSERT_NO_FATAL_FAILURE(StartModel({{7, "4"}, {3, "4"}, {5, "6"}}));
  const std::string frame = PlateFrame("4", "P-TWIN");
  Send(frame);
  ASSERT_TRUE(model_->host()->WaitForMetadata(2, kPromptMs));
  // Waiting for two deliveries cannot rule out a third. The sentinel goes to channel 5 alone, so
  // once it is in, a surplus copy would already be in the list.
  const std::string sentinel = PlateFrame("6", "END");
  Send(sentinel);
  ASSERT_TRUE(model_->host()->WaitForText(5, sentinel, kPromptMs));

  const std::vector<MetadataCall> calls = model_->host()->Metadata();
  // Two twins and the sentinel. Fatal, because the lines below index into the list.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].channel_id, 7);
  EXPECT_EQ(calls[1].channel_id, 3);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(calls[i].text, frame);
    EXPECT_EQ(calls[i].length, static_cast<int>(frame.size()));
  }
  ExpectWellFormed(calls, kModelId);
}

TEST_F(RoutingTest, GlobalIdChangedWhileRunningCountsAtOnce) {
  ASSERT_NO_FATAL_FAILURE(StartModel({{10, "3"}, {20, "4"}}));
  FakeHost* host = model_->host();
  const std::string before = PlateFrame("3", "P-BEFORE");
  Send(before);
  // Must come before the number changes: a frame still under way would be routed by the new number
  // and reach nobody.
  ASSERT_TRUE(host->WaitForText(10, before, kPromptMs));

  ASSERT_TRUE(model_->SetGlobalId(10, "4"));
  const std::string old_number = PlateFrame("3", "P-OLD");
  const std::string new_number = PlateFrame("4", "P-NEW");
  Send(old_number + new_number);
  // Channel 20 is served after 10, so its copy proves that channel 10 has been dealt with as well.
  ASSERT_TRUE(host->WaitForText(20, new_number, kPromptMs));

  // P-OLD is missing from the list because no channel has number 3 any more, while number 4 now
  // has two.
  EXPECT_EQ(
      DeliveriesOf(host->Metadata()),
      (std::vector<std::string>{Delivery(10, before), Delivery(10, new_number),
                                Delivery(20, new_number)}));
  EXPECT_EQ(model_->State(), 1);
}

TEST_F(RoutingTest, RemovedChannelReceivesNoMore) {
  ASSERT_NO_FATAL_FAILURE(StartModel({{10, "3"}, {20, "3"}}));
  FakeHost* host = model_->host();
  const std::string first = PlateFrame("3", "P-FIRST");
  Send(first);
  // Waits on the later of the two channels, so both copies are in before channel 10 is removed.
  ASSERT_TRUE(host->WaitForText(20, first, kPromptMs));

  ASSERT_TRUE(model_->model()->RemoveChannel(kModelId, 10));
  const std::string second = PlateFrame("3", "P-SECOND");
  Send(second);
  // Channel 10 would have been served ahead of 20, so its absence is certain once 20 has the
  // frame.
  ASSERT_TRUE(host->WaitForText(20, second, kPromptMs));
  EXPECT_EQ(DeliveriesOf(host->Metadata()),
            (std::vector<std::string>{Delivery(10, first), Delivery(20, first),
                                      Delivery(20, second)}));
}

TEST_F(RoutingTest, RenamedAndAddedChannelsCountAtOnce) {
  ASSERT_NO_FATAL_FAILURE(StartModel({{10, "3"}}));
  FakeHost* host = model_->host();
  const std::string before = PlateFrame("3", "P-BEFORE");
  Send(before);
  ASSERT_TRUE(host->WaitForText(10, before, kPromptMs));

  IPluginModel2* model = model_->model();
  // Position 0 at the top level is channel 10. It becomes 30 and keeps its number, so the next
  // frame for 3 must arrive under the new id.
  ASSERT_TRUE(model->SetChildChannelId(kModelId, 0, 30));
  const std::string renamed = PlateFrame("3", "P-RENAMED");
  Send(renamed);
  ASSERT_TRUE(host->WaitForText(30, renamed, kPromptMs));

  // No number is set, so the new channel must answer to the default 0 without a restart.
  ASSERT_TRUE(model->AddChannel(kModelId, 40, HostedModel::kPlateChannelType));
  const std::string number_zero = PlateFrame("0", "P-ZERO");
  Send(number_zero);
  ASSERT_TRUE(host->WaitForText(40, number_zero, kPromptMs));
  EXPECT_EQ(
      DeliveriesOf(host->Metadata()),
      (std::vector<std::string>{Delivery(10, before), Delivery(30, renamed),
                                Delivery(40, number_zero)}));
}

}  // namespace
}  // namespace e2e
