/*
 * Checks a single CMetadataChannel: its initial values, its setters and the ownership of its
 * children. Children are held by value, so copying a channel copies the subtree below it, while
 * GetChildren gives access to the channel's own list.
 */
#include "plugin/metadata_channel.h"

#include <vector>

#include "gtest/gtest.h"

namespace {

TEST(MetadataChannelTest, NewChannelHasNoIdIsEnabledAndEmpty) {
  CMetadataChannel channel;
  EXPECT_EQ(channel.GetId(), -1);
  // Output variables start with the opposite of the expected value, so a getter that wrote nothing
  // would be caught; the settings below start with one pair for the same reason.
  bool enabled = false;
  ASSERT_TRUE(channel.GetEnabled(&enabled));
  EXPECT_TRUE(enabled);
  EXPECT_EQ(channel.GetTypeId(), "");
  std::vector<NameValuePair> settings = {{"x", "y"}};
  ASSERT_TRUE(channel.GetSettings(&settings));
  EXPECT_TRUE(settings.empty());
  EXPECT_TRUE(channel.GetChildren().empty());
}

TEST(MetadataChannelTest, EmptyTypeIdIsRefusedAndKeepsTheOldOne) {
  CMetadataChannel channel;
  EXPECT_TRUE(channel.SetTypeId("ID_A"));
  // The refusal shows in the return value, and the type set before it remains.
  EXPECT_FALSE(channel.SetTypeId(""));
  EXPECT_EQ(channel.GetTypeId(), "ID_A");
}

TEST(MetadataChannelTest, SettersStoreTheirValues) {
  CMetadataChannel channel;
  EXPECT_TRUE(channel.SetId(42));
  EXPECT_TRUE(channel.SetEnabled(false));
  EXPECT_TRUE(channel.SetSettings({{"a", "1"}, {"b", "2"}}));
  EXPECT_EQ(channel.GetId(), 42);
  bool enabled = true;
  channel.GetEnabled(&enabled);
  EXPECT_FALSE(enabled);
  std::vector<NameValuePair> settings;
  channel.GetSettings(&settings);
  EXPECT_EQ(settings, (std::vector<NameValuePair>{{"a", "1"}, {"b", "2"}}));
}

TEST(MetadataChannelTest, CopiesAreDeepDownTheWholeSubtree) {
  CMetadataChannel root;
  root.SetId(1);
  root.SetTypeId("ID_ROOT");
  root.SetSettings({{"k", "v"}});
  CMetadataChannel child;
  child.SetId(2);
  CMetadataChannel grandchild;
  grandchild.SetId(3);
  // The tree is built from the bottom up because push_back copies: a grandchild added to child
  // after child went into root would not appear below root.
  child.GetChildren().push_back(grandchild);
  root.GetChildren().push_back(child);

  CMetadataChannel copy = root;
  // Changes the original at every level after the copy; the copy must still show grandchild id 3,
  // not 30.
  root.GetChildren()[0].GetChildren()[0].SetId(30);
  root.GetChildren()[0].SetEnabled(false);
  root.SetSettings({});
  root.SetTypeId("ID_CHANGED");

  ASSERT_EQ(copy.GetChildren().size(), 1u);
  ASSERT_EQ(copy.GetChildren()[0].GetChildren().size(), 1u);
  EXPECT_EQ(copy.GetChildren()[0].GetChildren()[0].GetId(), 3);
  bool enabled = false;
  copy.GetChildren()[0].GetEnabled(&enabled);
  EXPECT_TRUE(enabled);
  EXPECT_EQ(copy.GetTypeId(), "ID_ROOT");
  std::vector<NameValuePair> settings;
  copy.GetSettings(&settings);
  EXPECT_EQ(settings.size(), 1u);
}

TEST(MetadataChannelTest, GetChildrenChangesTheChannelItself) {
  CMetadataChannel channel;
  channel.GetChildren().emplace_back();
  channel.GetChildren().back().SetId(9);
  // Reading through a const reference confirms that the child added through the non-const access
  // was stored in the channel.
  const CMetadataChannel& view = channel;
  ASSERT_EQ(view.GetChildren().size(), 1u);
  EXPECT_EQ(view.GetChildren()[0].GetId(), 9);
}

}  // namespace
