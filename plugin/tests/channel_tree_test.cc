/*
 * Exercises ChannelTree, a tree of metadata channels addressed by id, through adding, searching,
 * renaming and removing. Operations take a parent id together with the model id; when the two are
 * equal they work on the top-level list, otherwise the parent is looked up in the tree. Successful
 * and duplicate adds write a diagnostic to standard output, so the tests either capture and
 * compare that text or swallow it. Each test builds its own tree, so no state passes between them.
 */
#include "plugin/channel_tree.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

// 100 is 64 in hexadecimal, the form in which the expected diagnostics show it.
constexpr int64_t kModel = 100;

std::vector<NameValuePair> NoDefaults(const std::string&) { return {}; }

// The capture has to end before returning: Google Test allows one stdout capture at a time, and
// callers start their own later.
ChannelTree::AddResult AddQuietly(ChannelTree* tree, int64_t parent, int64_t id,
                                  const std::string& type = "T") {
  testing::internal::CaptureStdout();
  const ChannelTree::AddResult result =
      tree->Add(parent, kModel, id, type, NoDefaults);
  testing::internal::GetCapturedStdout();
  return result;
}

TEST(ChannelTreeTest, EmptyTreeHasAnEmptyTopLevelAndNoOtherParent) {
  ChannelTree tree;
  // Starting at -1 shows that the count is really written; an unknown parent also sets it to 0, so
  // only the return value tells the two cases apart.
  int count = -1;
  EXPECT_TRUE(tree.ChildCount(kModel, kModel, &count));
  EXPECT_EQ(count, 0);
  count = -1;
  EXPECT_FALSE(tree.ChildCount(5, kModel, &count));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(tree.FindChannel(kModel), nullptr);
  EXPECT_EQ(tree.FindChildList(5, kModel), nullptr);
}

TEST(ChannelTreeTest, AddWritesTheSizeDiagnosticInUpperCaseHex) {
  ChannelTree tree;
  testing::internal::CaptureStdout();
  EXPECT_EQ(tree.Add(kModel, kModel, 0xAB, "T", NoDefaults),
            ChannelTree::AddResult::kAdded);
  EXPECT_EQ(tree.Add(kModel, kModel, 0x1F0, "T", NoDefaults),
            ChannelTree::AddResult::kAdded);
  // The id -1 is printed as its unsigned 64-bit pattern, sixteen F digits. Size counts the list
  // that received the channel, so it starts again at 1 below AB.
  EXPECT_EQ(tree.Add(0xAB, kModel, -1, "T", NoDefaults),
            ChannelTree::AddResult::kAdded);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[MDS Channel]:[64] CID: [AB] Size:[1]\n"
            "[MDS Channel]:[64] CID: [1F0] Size:[2]\n"
            "[MDS Channel]:[AB] CID: [FFFFFFFFFFFFFFFF] Size:[1]\n");
}

TEST(ChannelTreeTest, DuplicateSiblingIsReportedAndChangesNothing) {
  ChannelTree tree;
  AddQuietly(&tree, kModel, 5, "ID_FIRST");
  testing::internal::CaptureStdout();
  EXPECT_EQ(tree.Add(kModel, kModel, 5, "ID_SECOND", NoDefaults),
            ChannelTree::AddResult::kExists);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[MDS Channel] CID: [5] already exists\n");
  ASSERT_EQ(tree.TopLevel().size(), 1u);
  // The first type surviving shows that a duplicate add does not overwrite the channel already
  // there.
  EXPECT_EQ(tree.TopLevel()[0].GetTypeId(), "ID_FIRST");
}

TEST(ChannelTreeTest, UnknownParentAddsNothingAndWritesNothing) {
  ChannelTree tree;
  testing::internal::CaptureStdout();
  EXPECT_EQ(tree.Add(77, kModel, 1, "T", NoDefaults),
            ChannelTree::AddResult::kNoParent);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(tree.TopLevel().empty());
}

TEST(ChannelTreeTest, NewChannelTakesIdTypeDefaultsAndIsEnabled) {
  ChannelTree tree;
  std::string asked;
  testing::internal::CaptureStdout();
  // The callback records the type it is asked about, which ties the stored settings to the type id
  // given to Add.
  tree.Add(kModel, kModel, 8, "ID_X", [&](const std::string& type) {
    asked = type;
    return std::vector<NameValuePair>{{"n", "v"}};
  });
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(asked, "ID_X");
  const CMetadataChannel* channel = tree.FindChannel(8);
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(channel->GetTypeId(), "ID_X");
  bool enabled = false;
  channel->GetEnabled(&enabled);
  EXPECT_TRUE(enabled);
  std::vector<NameValuePair> settings;
  channel->GetSettings(&settings);
  EXPECT_EQ(settings, (std::vector<NameValuePair>{{"n", "v"}}));
}

// Both refusals, a duplicate sibling and an unknown parent, must be decided before the defaults
// callback runs.
TEST(ChannelTreeTest, DefaultsAreNotAskedForWhenNothingIsAdded) {
  ChannelTree tree;
  AddQuietly(&tree, kModel, 1);
  int asked = 0;
  auto counting = [&](const std::string&) {
    ++asked;
    return std::vector<NameValuePair>();
  };
  testing::internal::CaptureStdout();
  tree.Add(kModel, kModel, 1, "T", counting);  // duplicate
  tree.Add(55, kModel, 2, "T", counting);      // no parent
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(asked, 0);
}

TEST(ChannelTreeTest, SearchIsDepthFirstPreOrderAndFirstMatchWins) {
  // 1 { 2 { 3 }, 4 }, 5 { 3 }: id 3 exists twice; the first is under 2.
  ChannelTree tree;
  AddQuietly(&tree, kModel, 1, "ID_1");
  AddQuietly(&tree, 1, 2, "ID_2");
  AddQuietly(&tree, 2, 3, "ID_3_DEEP");
  AddQuietly(&tree, 1, 4, "ID_4");
  AddQuietly(&tree, kModel, 5, "ID_5");
  AddQuietly(&tree, 5, 3, "ID_3_LATER");
  const CMetadataChannel* found = tree.FindChannel(3);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetTypeId(), "ID_3_DEEP");
  // Children of 3 go under the first 3 found.
  EXPECT_EQ(AddQuietly(&tree, 3, 6), ChannelTree::AddResult::kAdded);
  int count = 0;
  EXPECT_TRUE(tree.ChildCount(3, kModel, &count));
  EXPECT_EQ(count, 1);
  // TopLevel()[1] is channel 5 and its only child is the later 3, which must not have received
  // channel 6.
  EXPECT_TRUE(tree.TopLevel()[1].GetChildren()[0].GetChildren().empty());
}

TEST(ChannelTreeTest, ModelIdIsTheRootAndNeverAChannel) {
  ChannelTree tree;
  AddQuietly(&tree, kModel, 1);
  EXPECT_EQ(tree.FindChannel(kModel), nullptr);
  // Comparing addresses proves that the tree's own list is returned, not a copy of it.
  EXPECT_EQ(tree.FindChildList(kModel, kModel), &tree.TopLevel());
}

TEST(ChannelTreeTest, ChildOperationsWorkAtAnyDepth) {
  ChannelTree tree;
  AddQuietly(&tree, kModel, 1);
  AddQuietly(&tree, 1, 2);
  AddQuietly(&tree, 2, 30);
  AddQuietly(&tree, 2, 31);
  // Channel 2 holds 30 and 31, so 31 is found at index 1. The value 99 then has to survive two
  // failed searches: id 1 exists but is an ancestor of 2, not a child, and 42 is no channel.
  unsigned index = 99;
  EXPECT_TRUE(tree.FindChild(2, kModel, 31, &index));
  EXPECT_EQ(index, 1u);
  index = 99;
  EXPECT_FALSE(tree.FindChild(2, kModel, 1, &index));
  EXPECT_FALSE(tree.FindChild(42, kModel, 1, &index));
  EXPECT_EQ(index, 99u);
  int64_t id = 0;
  EXPECT_TRUE(tree.GetChildId(2, kModel, 0, &id));
  EXPECT_EQ(id, 30);
  // Position 2 equals the child count and is the first one out of range, for reading here and for
  // renaming below.
  EXPECT_FALSE(tree.GetChildId(2, kModel, 2, &id));
  EXPECT_TRUE(tree.SetChildId(2, kModel, 1, 32));
  EXPECT_FALSE(tree.SetChildId(2, kModel, 2, 33));
  EXPECT_NE(tree.FindChannel(32), nullptr);
  EXPECT_EQ(tree.FindChannel(31), nullptr);
}

TEST(ChannelTreeTest, SetChildIdDoesNotCheckForDuplicates) {
  ChannelTree tree;
  AddQuietly(&tree, kModel, 1, "ID_ONE");
  AddQuietly(&tree, kModel, 2, "ID_TWO");
  // Renames position 1, from id 2 to id 1, leaving two siblings with the same id. Lookups then
  // reach only the one at position 0.
  EXPECT_TRUE(tree.SetChildId(kModel, kModel, 1, 1));
  ASSERT_NE(tree.FindChannel(1), nullptr);
  EXPECT_EQ(tree.FindChannel(1)->GetTypeId(), "ID_ONE");
  // Removal takes the first of the two.
  EXPECT_TRUE(tree.Remove(kModel, kModel, 1));
  ASSERT_EQ(tree.TopLevel().size(), 1u);
  EXPECT_EQ(tree.TopLevel()[0].GetTypeId(), "ID_TWO");
}

// The tree is 1, 2 { 20 { 200 } }, 3. Removing 2 drops 20 and 200 with it and moves 3 from
// position 2 to 1.
TEST(ChannelTreeTest, RemoveTakesTheSubtreeAndLaterSiblingsMoveUp) {
  ChannelTree tree;
  AddQuietly(&tree, kModel, 1);
  AddQuietly(&tree, kModel, 2);
  AddQuietly(&tree, kModel, 3);
  AddQuietly(&tree, 2, 20);
  AddQuietly(&tree, 20, 200);
  EXPECT_TRUE(tree.Remove(kModel, kModel, 2));
  EXPECT_EQ(tree.FindChannel(20), nullptr);
  EXPECT_EQ(tree.FindChannel(200), nullptr);
  ASSERT_EQ(tree.TopLevel().size(), 2u);
  EXPECT_EQ(tree.TopLevel()[1].GetId(), 3);
  EXPECT_FALSE(tree.Remove(kModel, kModel, 2));
  // Channel 2 is gone by now, so this fails for want of a parent, not just of a child.
  EXPECT_FALSE(tree.Remove(2, kModel, 20));
}

}  // namespace
