/*
 * Tests the channel functions of a model: adding, finding, renaming and removing channels by id,
 * and the settings that new channels take from their type. The fixture wraps the calls so that a
 * test can look at both the return value and the diagnostic text. Channels hang below the model's
 * own id or below another channel, and the property sets declared by the model supply the
 * defaults.
 */
#include <cstring>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "plugin/metadata_model_base.h"
#include "plugin/tests/test_model.h"

namespace plugin_test {
namespace {

// Diagnostics print ids in hexadecimal, where this one appears as 1234.
constexpr int64_t kRoot = TestModel::kModelId;

class ModelChannelsTest : public testing::Test {
 protected:
  // Adds and returns what the call wrote to standard output.
  std::string Add(int64_t parent, int64_t id, const std::string& type,
                  bool* result = nullptr) {
    testing::internal::CaptureStdout();
    const bool added = model_.AddChannel(parent, id, type.c_str());
    if (result != nullptr) *result = added;
    return testing::internal::GetCapturedStdout();
  }

  // Returns the count even when the lookup fails, so tests can see that an unknown parent yields 0
  // and not the initial -1.
  int ChildCount(int64_t parent, bool* found = nullptr) {
    int count = -1;
    const bool ok = model_.GetChildChannelCount(parent, &count);
    if (found != nullptr) *found = ok;
    return count;
  }

  std::string TypeOf(int64_t id) {
    char type[65];
    // Filling the buffer with x exposes a missing terminator: the result would then run on into
    // the filler, and strnlen keeps the read within the 65 bytes.
    std::memset(type, 'x', sizeof(type));
    if (!model_.GetChannelType(id, type)) return "<none>";
    return std::string(type, strnlen(type, sizeof(type)));
  }

  std::vector<NameValuePair> SettingsOf(int64_t top_level_id) {
    for (const CMetadataChannel& channel : model_.TopLevelCopy()) {
      if (channel.GetId() != top_level_id) continue;
      std::vector<NameValuePair> settings;
      channel.GetSettings(&settings);
      return settings;
    }
    return {{"<none>", ""}};
  }

  // Declared before the model because the model is built with its address; members are destroyed
  // in reverse order, so the log also outlives the model.
  HookLog log_;
  TestModel model_{&log_};
};

TEST_F(ModelChannelsTest, NewModelHasNoChannels) {
  bool found = false;
  EXPECT_EQ(ChildCount(kRoot, &found), 0);
  EXPECT_TRUE(found);
  EXPECT_EQ(ChildCount(5, &found), 0);
  EXPECT_FALSE(found);
  // The model id names the top-level list but is not a channel, so it has no type.
  EXPECT_EQ(TypeOf(kRoot), "<none>");
}

TEST_F(ModelChannelsTest, AddingTheSameIdTwiceKeepsOneAndWritesTheDiagnostic) {
  bool result = false;
  EXPECT_EQ(Add(kRoot, 5, kTypeA, &result),
            "[MDS Channel]:[1234] CID: [5] Size:[1]\n");
  EXPECT_TRUE(result);
  EXPECT_EQ(Add(kRoot, 5, kTypeB, &result),
            "[MDS Channel] CID: [5] already exists\n");
  // A duplicate counts as success for the caller; only the diagnostic tells it from a real add.
  EXPECT_TRUE(result);
  EXPECT_EQ(ChildCount(kRoot), 1);
  EXPECT_EQ(TypeOf(5), kTypeA);  // the existing channel is not changed
}

TEST_F(ModelChannelsTest, NestedChannelsHangBelowTheirParent) {
  Add(kRoot, 5, kTypeA);
  bool result = false;
  EXPECT_EQ(Add(5, 7, kTypeB, &result),
            "[MDS Channel]:[5] CID: [7] Size:[1]\n");
  EXPECT_TRUE(result);
  EXPECT_EQ(ChildCount(5), 1);
  EXPECT_EQ(TypeOf(7), kTypeB);
  EXPECT_EQ(ChildCount(kRoot), 1);
  EXPECT_EQ(Add(7, 8, kTypeB), "[MDS Channel]:[7] CID: [8] Size:[1]\n");
  EXPECT_EQ(TypeOf(8), kTypeB);
}

// Unlike a duplicate, a missing parent returns false and writes nothing.
TEST_F(ModelChannelsTest, AddUnderAnUnknownParentFailsSilently) {
  bool result = true;
  EXPECT_EQ(Add(77, 1, kTypeA, &result), "");
  EXPECT_FALSE(result);
  EXPECT_EQ(ChildCount(kRoot), 0);
}

TEST_F(ModelChannelsTest, RemovingAParentRemovesItsSubtree) {
  Add(kRoot, 5, kTypeA);
  Add(5, 7, kTypeB);
  Add(kRoot, 6, kTypeA);
  // Removal looks at the direct children of the given parent, so 7, which lies below 5, is not
  // found from the root.
  EXPECT_FALSE(model_.RemoveChannel(kRoot, 7));  // not a top-level child
  EXPECT_TRUE(model_.RemoveChannel(kRoot, 5));
  EXPECT_EQ(TypeOf(7), "<none>");
  bool found = true;
  ChildCount(5, &found);
  EXPECT_FALSE(found);
  int64_t id = 0;
  // With 5 gone, 6 has moved from position 1 to position 0.
  ASSERT_TRUE(model_.GetChildChannelId(kRoot, 0, &id));
  EXPECT_EQ(id, 6);
  EXPECT_FALSE(model_.RemoveChannel(kRoot, 5));
  EXPECT_FALSE(model_.RemoveChannel(99, 6));
}

TEST_F(ModelChannelsTest, SetChannelTypeWithEmptyTextIsTrueAndChangesNothing) {
  Add(kRoot, 5, kTypeA);
  // The empty type is not stored, yet the call reports success because channel 5 exists; the
  // missing channel 6 below gives false.
  EXPECT_TRUE(model_.SetChannelType(5, ""));
  EXPECT_EQ(TypeOf(5), kTypeA);
  EXPECT_TRUE(model_.SetChannelType(5, kTypeB));
  EXPECT_EQ(TypeOf(5), kTypeB);
  // The settings stay those of the type the channel was made with.
  EXPECT_EQ(SettingsOf(5), (std::vector<NameValuePair>{{"ChannelNumber", "0"},
                                                       {"ChannelMode", "a"}}));
  EXPECT_FALSE(model_.SetChannelType(6, kTypeB));
}

TEST_F(ModelChannelsTest, SetChildChannelIdRenamesTheChannelAtThatPosition) {
  Add(kRoot, 5, kTypeA);
  Add(kRoot, 6, kTypeA);
  // The list goes from 5, 6 to 9, 6: the position stays and only the id changes, so 5 is no longer
  // found and 6 keeps index 1.
  EXPECT_TRUE(model_.SetChildChannelId(kRoot, 0, 9));
  unsigned index = 77;
  EXPECT_TRUE(model_.FindChildChannel(kRoot, 9, &index));
  EXPECT_EQ(index, 0u);
  index = 77;
  EXPECT_FALSE(model_.FindChildChannel(kRoot, 5, &index));
  EXPECT_EQ(index, 77u);
  EXPECT_TRUE(model_.FindChildChannel(kRoot, 6, &index));
  EXPECT_EQ(index, 1u);
  EXPECT_FALSE(model_.SetChildChannelId(kRoot, 2, 10));
  EXPECT_FALSE(model_.SetChildChannelId(42, 0, 10));
  EXPECT_EQ(TypeOf(9), kTypeA);
}

TEST_F(ModelChannelsTest, GetChildChannelIdIsBoundedByTheList) {
  Add(kRoot, 5, kTypeA);
  Add(5, 7, kTypeA);
  int64_t id = -2;
  EXPECT_TRUE(model_.GetChildChannelId(5, 0, &id));
  EXPECT_EQ(id, 7);
  id = -2;
  EXPECT_FALSE(model_.GetChildChannelId(5, 1, &id));
  // The largest unsigned index must fail the bounds check and not be taken as -1. The -2 in id has
  // to survive all three failures.
  EXPECT_FALSE(model_.GetChildChannelId(kRoot, 0xFFFFFFFFu, &id));
  EXPECT_FALSE(model_.GetChildChannelId(6, 0, &id));
  EXPECT_EQ(id, -2);
}

TEST_F(ModelChannelsTest, IdsAreUniqueAmongSiblingsOnly) {
  Add(kRoot, 5, kTypeA);
  Add(kRoot, 6, kTypeB);
  // The second 5 is accepted because its parent is 6, and siblings alone are compared. Its size of
  // 1 counts the children of 6.
  EXPECT_EQ(Add(6, 5, kTypeB), "[MDS Channel]:[6] CID: [5] Size:[1]\n");
  EXPECT_EQ(ChildCount(6), 1);
  // Searches find the first in depth-first order: the top-level 5.
  EXPECT_EQ(TypeOf(5), kTypeA);
  EXPECT_EQ(ChildCount(5), 0);
}

TEST_F(ModelChannelsTest, EnabledFlagWorksAtAnyDepth) {
  Add(kRoot, 5, kTypeA);
  Add(5, 7, kTypeA);
  bool enabled = false;
  ASSERT_TRUE(model_.GetChannelEnabled(7, &enabled));
  EXPECT_TRUE(enabled);
  // Disabling 7 must not touch its parent, so 5 is still enabled afterwards.
  EXPECT_TRUE(model_.SetChannelEnabled(7, false));
  ASSERT_TRUE(model_.GetChannelEnabled(7, &enabled));
  EXPECT_FALSE(enabled);
  ASSERT_TRUE(model_.GetChannelEnabled(5, &enabled));
  EXPECT_TRUE(enabled);
  EXPECT_FALSE(model_.GetChannelEnabled(8, &enabled));
  EXPECT_FALSE(model_.SetChannelEnabled(8, true));
}

// The defaults are chosen by type id: two pairs for kTypeA and one for kTypeB.
TEST_F(ModelChannelsTest, NewChannelsCarryTheirTypesDefaultSettings) {
  Add(kRoot, 5, kTypeA);
  Add(kRoot, 6, kTypeB);
  EXPECT_EQ(SettingsOf(5), (std::vector<NameValuePair>{{"ChannelNumber", "0"},
                                                       {"ChannelMode", "a"}}));
  EXPECT_EQ(SettingsOf(6),
            (std::vector<NameValuePair>{{"ChannelRate", "200"}}));
}

TEST_F(ModelChannelsTest, TypeWithoutAPropertySetGivesAnEmptyChannel) {
  const std::vector<std::string> before = model_.PropertySetIds();
  EXPECT_EQ(before, (std::vector<std::string>{kTypeA, kTypeB}));
  Add(kRoot, 5, "ID_UNDECLARED");
  EXPECT_TRUE(SettingsOf(5).empty());
  // Adding a channel of an undeclared type also leaves an empty property set under that id, so the
  // description list grows from two entries to three, the last with no descriptions.
  EXPECT_EQ(model_.PropertySetIds(),
            (std::vector<std::string>{kTypeA, kTypeB, "ID_UNDECLARED"}));
  ChannelTypeDescriptionRecord* records = nullptr;
  int count = 0;
  ASSERT_TRUE(model_.GetChannelPropertyInfos(&records, &count));
  ASSERT_EQ(count, 3);
  EXPECT_STREQ(records[2].id, "ID_UNDECLARED");
  EXPECT_EQ(records[2].descriptionCount, 0);
  // The records belong to the caller until they are handed back with the count they came with.
  EXPECT_TRUE(model_.FreeChannelPropertyInfos(&records, count));
}

TEST_F(ModelChannelsTest, EmptyTypeIdLeavesTheChannelTypeEmpty) {
  bool result = false;
  Add(kRoot, 5, "", &result);
  EXPECT_TRUE(result);
  EXPECT_EQ(TypeOf(5), "");
  EXPECT_TRUE(SettingsOf(5).empty());
}

TEST_F(ModelChannelsTest, LongTypeIdIsReadBackCut) {
  Add(kRoot, 5, LongTypeId());
  // At most 64 characters come back, which with the terminator fill the 65-byte buffer.
  EXPECT_EQ(TypeOf(5), LongTypeId().substr(0, 64));
}

// Changing the model id keeps the channels: channel 5 is now reached through -1, and the old id
// has become an unknown parent. Adding 6 therefore reports size 2.
TEST_F(ModelChannelsTest, TheTopLevelFollowsTheCurrentModelId) {
  Add(kRoot, 5, kTypeA);
  ASSERT_TRUE(model_.SetModelId(-1));
  EXPECT_EQ(ChildCount(-1), 1);
  bool found = true;
  ChildCount(kRoot, &found);
  EXPECT_FALSE(found);
  EXPECT_EQ(Add(-1, 6, kTypeA),
            "[MDS Channel]:[FFFFFFFFFFFFFFFF] CID: [6] Size:[2]\n");
}

TEST_F(ModelChannelsTest, NullOutputPointersAreRefused) {
  // Channel 5 exists, so the null pointer is the only reason left for the calls below to fail.
  Add(kRoot, 5, kTypeA);
  EXPECT_FALSE(model_.GetChildChannelCount(kRoot, nullptr));
  EXPECT_FALSE(model_.FindChildChannel(kRoot, 5, nullptr));
  EXPECT_FALSE(model_.GetChildChannelId(kRoot, 0, nullptr));
  EXPECT_FALSE(model_.GetChannelType(5, nullptr));
  EXPECT_FALSE(model_.GetChannelEnabled(5, nullptr));
}

}  // namespace
}  // namespace plugin_test
