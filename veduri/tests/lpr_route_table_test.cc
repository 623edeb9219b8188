/*
 * Checks how a channel's settings turn into the number it answers to, and which channel ids a
 * route table returns for a number. The helpers build channels and run a fresh table, while the
 * last test keeps one table through several rebuilds to show that each replaces the previous
 * routes.
 */
#include "veduri/lpr_route_table.h"

#include <vector>

#include "gtest/gtest.h"
#include "veduri/model_settings.h"

namespace {

CMetadataChannel Channel(int64_t id, std::vector<NameValuePair> settings) {
  CMetadataChannel channel;
  channel.SetId(id);
  channel.SetSettings(settings);
  return channel;
}

struct GlobalIdCase {
  const char* name;
  std::vector<NameValuePair> settings;
  int32_t expected;
};

// Each case gives the settings of one channel. A missing or non-numeric value reads as 0, and "
// 12abc" reads as 12 because leading space is skipped and reading stops at the first letter.
TEST(LprRouterTest, ChannelGlobalIdReadsTheLastPairOfItsName) {
  const GlobalIdCase cases[] = {
      {"none", {}, 0},
      {"plain", {{kGlobalIdSetting, "3"}}, 3},
      {"atoi reading", {{kGlobalIdSetting, " 12abc"}}, 12},
      {"not a number", {{kGlobalIdSetting, "x"}}, 0},
      {"last wins", {{kGlobalIdSetting, "3"}, {kGlobalIdSetting, "4"}}, 4},
      {"name is exact", {{"vedurieditglobalid", "3"}}, 0},
      {"other names ignored", {{"Other", "9"}, {kGlobalIdSetting, "2"}}, 2},
  };
  for (const GlobalIdCase& c : cases) {
    EXPECT_EQ(c.expected, ChannelGlobalId(c.settings)) << c.name;
  }
}

// The targets of number among the channels, as the model's table routes it.
std::vector<int64_t> Targets(const std::vector<CMetadataChannel>& channels,
                             int32_t number) {
  LprRouteTable table;
  table.Rebuild(channels);
  std::vector<int64_t> targets;
  table.CollectTargets(number, &targets);
  return targets;
}

TEST(LprRouterTest, CollectsMatchingTopLevelChannelsInOrder) {
  std::vector<CMetadataChannel> channels = {
      Channel(10, {{kGlobalIdSetting, "3"}}),
      Channel(11, {{kGlobalIdSetting, "4"}}),
      Channel(12, {{kGlobalIdSetting, "3"}}),
      Channel(13, {}),
  };
  // Children never receive, whatever their settings.
  channels[1].GetChildren().push_back(Channel(20, {{kGlobalIdSetting, "3"}}));
  // Disabled channels still do.
  channels[2].SetEnabled(false);

  // Channel 20 also has the number 3 but is a child of 11, so it is absent; channel 12 is disabled
  // and still present.
  EXPECT_EQ((std::vector<int64_t>{10, 12}), Targets(channels, 3));
  // Channel 13 has no setting, so its number is 0 and a message numbered 0 reaches it.
  EXPECT_EQ((std::vector<int64_t>{13}), Targets(channels, 0));
  EXPECT_TRUE(Targets(channels, 7).empty());
}

TEST(LprRouteTableTest, ShowsTheChannelsAsOfItsLastRebuild) {
  std::vector<CMetadataChannel> channels = {
      Channel(10, {{kGlobalIdSetting, "3"}}),
      Channel(11, {{kGlobalIdSetting, "3"}}),
  };
  LprRouteTable table;
  std::vector<int64_t> targets;
  // A table that was never rebuilt must answer with no targets.
  table.CollectTargets(3, &targets);
  EXPECT_TRUE(targets.empty());

  table.Rebuild(channels);
  table.CollectTargets(3, &targets);
  EXPECT_EQ((std::vector<int64_t>{10, 11}), targets);

  channels[0].SetSettings({{kGlobalIdSetting, "5"}});
  channels.push_back(Channel(12, {{kGlobalIdSetting, "3"}}));
  table.Rebuild(channels);
  // Emptied before each lookup so that ids from the previous one cannot satisfy the next
  // expectation.
  targets.clear();
  table.CollectTargets(3, &targets);
  EXPECT_EQ((std::vector<int64_t>{11, 12}), targets);
  targets.clear();
  table.CollectTargets(5, &targets);
  EXPECT_EQ((std::vector<int64_t>{10}), targets);

  // Rebuilding from no channels must remove the old routes, not leave them in place.
  table.Rebuild({});
  targets.clear();
  table.CollectTargets(3, &targets);
  EXPECT_TRUE(targets.empty());
}

}  // namespace
