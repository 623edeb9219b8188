/*
 * Tests how a model exchanges settings and property descriptions with a host through arrays of
 * plain records. The fixture builds one model with two top-level channels and one nested channel.
 * Its helpers turn name and value pairs into records, call the model and turn the answer back into
 * pairs, so expectations compare as whole ordered lists. Array bounds are checked by filling the
 * records with a sentinel byte before the call and looking for changed bytes after it. The
 * description tests follow an array from Get, which hands it out, to Free, which takes it back and
 * clears the host's pointer.
 */
#include <cstring>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "plugin/metadata_model_base.h"
#include "plugin/tests/test_model.h"
#include "properties/metadata_property.h"
#include "properties/value_records.h"

namespace plugin_test {
namespace {

using Pairs = std::vector<NameValuePair>;

// A channel added under this id becomes a top-level one. Passed as a channel id itself, it finds
// no channel.
constexpr int64_t kRoot = TestModel::kModelId;
// Not zero, so a record that was merely cleared also counts as written.
constexpr char kSentinel = '\x5A';

// The order is part of the expectation: tests use index 1 for ModelHost and index 5 for ModelPort,
// and each index is also the kind expected in the property descriptions.
const Pairs kModelDefaults = {
    {"ModelCheck", "true"}, {"ModelHost", "127.0.0.1"}, {"ModelMode", "m1"},
    {"ModelLevel", "5"},    {"ModelSide", "l"},         {"ModelPort", "7000"},
    {"ModelNote", "note"},
};
const Pairs kTypeADefaults = {{"ChannelNumber", "0"}, {"ChannelMode", "a"}};

// The vector has its full size before the first write, so each pair goes into an existing record
// at its own index.
std::vector<PropertyValueRecord> Records(const Pairs& pairs) {
  std::vector<PropertyValueRecord> records(pairs.size());
  for (size_t i = 0; i < pairs.size(); ++i) {
    WriteValueRecord(pairs[i], &records[i]);
  }
  return records;
}

// The records carry no end mark, so count must not exceed the number really written.
Pairs PairsOf(const PropertyValueRecord* records, size_t count) {
  Pairs pairs;
  for (size_t i = 0; i < count; ++i)
    pairs.push_back(ReadValueRecord(records[i]));
  return pairs;
}

// Compares every byte of the record, padding included, so it only means something after the record
// was filled with the sentinel.
bool Untouched(const PropertyValueRecord& record) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&record);
  for (size_t i = 0; i < sizeof(record); ++i) {
    if (bytes[i] != static_cast<unsigned char>(kSentinel)) return false;
  }
  return true;
}

// The test framework builds a new fixture for each test, so settings stored by one test are not
// seen by the next.
class ModelSettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    // Drops whatever is printed while the channels are added. The capture must be ended below,
    // since the framework allows only one at a time.
    testing::internal::CaptureStdout();
    // Leaves channel 5 at top-level index 0, with channel 7 as its first child, and channel 6 at
    // index 1. Tests that inspect a copy of the tree rely on these positions.
    model_.AddChannel(kRoot, 5, kTypeA);
    model_.AddChannel(5, 7, kTypeA);  // nested: out of the settings' reach
    model_.AddChannel(kRoot, 6, kTypeB);
    testing::internal::GetCapturedStdout();
  }

  // Asks for the count first and then passes an array of exactly that size, which is enough for a
  // complete read.
  Pairs ModelSettings() {
    int count = 0;
    model_.GetModelSettingCount(&count);
    std::vector<PropertyValueRecord> records(static_cast<size_t>(count));
    model_.GetModelSettings(records.data(), count);
    return PairsOf(records.data(), records.size());
  }

  // The spare record keeps the array pointer non-null when the channel has no settings. A refused
  // call gives the marker pair, which cannot be mistaken for an empty list.
  Pairs ChannelSettings(int64_t id) {
    int count = 0;
    model_.GetChannelSettingCount(id, &count);
    std::vector<PropertyValueRecord> records(static_cast<size_t>(count) + 1);
    if (!model_.GetChannelSettings(id, records.data(), count)) {
      return {{"<none>", ""}};
    }
    return PairsOf(records.data(), static_cast<size_t>(count));
  }

  bool SetChannel(int64_t id, const Pairs& pairs) {
    const std::vector<PropertyValueRecord> records = Records(pairs);
    return model_.SetChannelSettings(id, records.data(),
                                     static_cast<int>(records.size()));
  }

  // Must stay above the model, which receives its address: members are built in this order and
  // destroyed in reverse, so the log outlives the model.
  HookLog log_;
  TestModel model_{&log_};
};

TEST_F(ModelSettingsTest, ModelSettingsAreEveryPropertyInOrder) {
  int count = 0;
  ASSERT_TRUE(model_.GetModelSettingCount(&count));
  EXPECT_EQ(count, 7);
  EXPECT_EQ(ModelSettings(), kModelDefaults);
}

TEST_F(ModelSettingsTest, GetModelSettingsNeverWritesPastTheHostsCount) {
  PropertyValueRecord records[7];
  std::memset(records, kSentinel, sizeof(records));
  // Not all fit: the records written are reported as a failure.
  EXPECT_FALSE(model_.GetModelSettings(records, 2));
  EXPECT_EQ(PairsOf(records, 2),
            Pairs(kModelDefaults.begin(), kModelDefaults.begin() + 2));
  for (size_t i = 2; i < 7; ++i) EXPECT_TRUE(Untouched(records[i])) << i;
  // The call above overwrote the first two records, so they are refilled before record 0 can show
  // that counts of 0 and -1 write nothing.
  std::memset(records, kSentinel, sizeof(records));
  for (int count : {0, -1}) {
    EXPECT_FALSE(model_.GetModelSettings(records, count)) << count;
    EXPECT_TRUE(Untouched(records[0])) << count;
  }
  EXPECT_FALSE(model_.GetModelSettings(nullptr, 7));
}

TEST_F(ModelSettingsTest, GetModelSettingsIsTrueWhenEveryRecordFits) {
  // One record more than the seven properties: the count is a capacity, and the spare record must
  // stay as it was.
  PropertyValueRecord records[8];
  std::memset(records, kSentinel, sizeof(records));
  EXPECT_TRUE(model_.GetModelSettings(records, 8));
  EXPECT_EQ(PairsOf(records, 7), kModelDefaults);
  EXPECT_TRUE(Untouched(records[7]));
}

// A refused value does not end the loop over the records. Port 0 comes first and is refused, yet
// the host after it is stored; the unknown name is skipped and the mode stays m1. The result is
// false although one value changed.
TEST_F(ModelSettingsTest, SetModelSettingsStoresTheValidAndRefusesTheRest) {
  const std::vector<PropertyValueRecord> records =
      Records({{"ModelPort", "0"},
               {"ModelHost", "10.0.0.1"},
               {"Unknown", "x"},
               {"ModelMode", "Mode two"}});
  EXPECT_FALSE(model_.SetModelSettings(records.data(), 4));
  Pairs expected = kModelDefaults;
  expected[1].value = "10.0.0.1";
  EXPECT_EQ(ModelSettings(), expected);
}

// Unknown names are ignored rather than refused, and names are case-sensitive: modelport does not
// reach ModelPort, which stays 7000.
TEST_F(ModelSettingsTest, SetModelSettingsWithUnknownNamesOrNoneIsTrue) {
  const std::vector<PropertyValueRecord> records =
      Records({{"Unknown", "x"}, {"modelport", "1"}});
  EXPECT_TRUE(model_.SetModelSettings(records.data(), 2));
  EXPECT_TRUE(model_.SetModelSettings(records.data(), 0));
  EXPECT_TRUE(model_.SetModelSettings(nullptr, 0));
  EXPECT_EQ(ModelSettings(), kModelDefaults);
}

// The second record holds a port that would be refused, so reading it would turn the result false.
TEST_F(ModelSettingsTest, SetModelSettingsReadsOnlyTheGivenCount) {
  const std::vector<PropertyValueRecord> records =
      Records({{"ModelPort", "8080"}, {"ModelPort", "0"}});
  EXPECT_TRUE(model_.SetModelSettings(records.data(), 1));
  EXPECT_EQ(ModelSettings()[5], (NameValuePair{"ModelPort", "8080"}));
}

TEST_F(ModelSettingsTest, ValidateModelSettingsChecksAndChangesNothing) {
  struct Case {
    Pairs pairs;
    bool valid;
  };
  // One bad value fails the whole list, as m3 does beside a good port, while unknown names and an
  // empty list pass. The accepted port 80 is not stored either.
  const Case cases[] = {
      {{{"ModelPort", "0"}}, false},
      {{{"ModelPort", "80"}}, true},
      {{{"ModelPort", "80"}, {"ModelMode", "m3"}}, false},
      {{{"Unknown", "anything"}}, true},
      {{}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(model_.ValidateModelSettings(c.pairs), c.valid)
        << c.pairs.size() << " pairs";
  }
  EXPECT_EQ(ModelSettings(), kModelDefaults);
}

TEST_F(ModelSettingsTest, ChannelSettingsOfATopLevelChannel) {
  int count = -1;
  ASSERT_TRUE(model_.GetChannelSettingCount(5, &count));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(ChannelSettings(5), kTypeADefaults);
  EXPECT_EQ(ChannelSettings(6), Pairs({{"ChannelRate", "200"}}));
}

// The number written is the smaller of the host's count and the channel's own. Unlike the model's
// settings, a cut-off list is a success: 1 of 2 records gives true, and so does a count of 0.
TEST_F(ModelSettingsTest, GetChannelSettingsNeverWritesPastEitherCount) {
  PropertyValueRecord records[5];
  std::memset(records, kSentinel, sizeof(records));
  ASSERT_TRUE(model_.GetChannelSettings(5, records, 1));
  EXPECT_EQ(PairsOf(records, 1), Pairs({kTypeADefaults[0]}));
  EXPECT_TRUE(Untouched(records[1]));
  ASSERT_TRUE(model_.GetChannelSettings(5, records, 5));
  EXPECT_EQ(PairsOf(records, 2), kTypeADefaults);
  EXPECT_TRUE(Untouched(records[2]));
  EXPECT_TRUE(Untouched(records[4]));
  ASSERT_TRUE(model_.GetChannelSettings(5, records, 0));
}

TEST_F(ModelSettingsTest, UnknownAndNestedChannelsAreOutOfReach) {
  // A nested channel, an id that no channel has, and the model's own id.
  for (int64_t id : {int64_t{7}, int64_t{99}, kRoot}) {
    int count = -7;
    // The count call succeeds but leaves the variable alone, so a caller has to initialise it to
    // tell this case from a real count.
    EXPECT_TRUE(model_.GetChannelSettingCount(id, &count)) << id;
    EXPECT_EQ(count, -7) << id;
    PropertyValueRecord record;
    EXPECT_FALSE(model_.GetChannelSettings(id, &record, 1)) << id;
    // True although x is no valid number: no channel was found, so nothing was validated.
    EXPECT_TRUE(SetChannel(id, {{"ChannelNumber", "x"}})) << id;
  }
  // Channel 7 cannot be read by id, so a copy of the tree shows that it kept its defaults.
  const std::vector<CMetadataChannel> top = model_.TopLevelCopy();
  Pairs nested;
  top[0].GetChildren()[0].GetSettings(&nested);
  EXPECT_EQ(nested, kTypeADefaults);
}

// 12a is not a number and falls back to the default 0, which alone makes the result false. Beta is
// turned into its stored form b, and the unknown name is kept as given. The repaired list is
// stored despite the false result.
TEST_F(ModelSettingsTest, SetChannelSettingsRepairsStoresAndReportsFalse) {
  EXPECT_FALSE(SetChannel(
      5,
      {{"ChannelNumber", "12a"}, {"ChannelMode", "Beta"}, {"Extra", "kept"}}));
  EXPECT_EQ(
      ChannelSettings(5),
      Pairs({{"ChannelNumber", "0"}, {"ChannelMode", "b"}, {"Extra", "kept"}}));
}

// Settings left out are dropped, not filled up with defaults: the two entries become one, and a
// null array with a count of 0 empties the list.
TEST_F(ModelSettingsTest, SetChannelSettingsReplacesTheListWhole) {
  EXPECT_TRUE(SetChannel(5, {{"ChannelMode", "Alpha"}}));
  EXPECT_EQ(ChannelSettings(5), Pairs({{"ChannelMode", "a"}}));
  EXPECT_TRUE(model_.SetChannelSettings(5, nullptr, 0));
  int count = -1;
  ASSERT_TRUE(model_.GetChannelSettingCount(5, &count));
  EXPECT_EQ(count, 0);
}

// Each matching channel validates the same input by its own type, so the stored lists can differ.
// Type A does not know ChannelRate and keeps 5; the repair in the type B channel makes the whole
// call false.
TEST_F(ModelSettingsTest,
       SetChannelSettingsReachesEveryTopLevelChannelOfTheId) {
  ASSERT_TRUE(model_.SetChildChannelId(kRoot, 1, 5));  // 6 becomes a second 5
  EXPECT_FALSE(SetChannel(5, {{"ChannelNumber", "1"}, {"ChannelRate", "5"}}));
  const std::vector<CMetadataChannel> top = model_.TopLevelCopy();
  ASSERT_EQ(top.size(), 2u);
  Pairs first;
  Pairs second;
  top[0].GetSettings(&first);
  top[1].GetSettings(&second);
  EXPECT_EQ(first, Pairs({{"ChannelNumber", "1"}, {"ChannelRate", "5"}}));
  // Type B repairs the rate below its minimum to its default.
  EXPECT_EQ(second, Pairs({{"ChannelNumber", "1"}, {"ChannelRate", "200"}}));
  // The count comes from the last top-level channel of the id.
  int count = -1;
  ASSERT_TRUE(model_.GetChannelSettingCount(5, &count));
  EXPECT_EQ(count, 2);
}

TEST_F(ModelSettingsTest, ValidateChannelSettingsRepairsInPlace) {
  struct Case {
    const char* type;
    Pairs in;
    Pairs out;
    bool valid;
  };
  // False means that a value was replaced by its default. Turning Beta into b still counts as
  // valid, and names the type does not declare pass unchanged, as 3x does under Other.
  const Case cases[] = {
      {kTypeA, {{"ChannelNumber", "3x"}}, {{"ChannelNumber", "0"}}, false},
      {kTypeA, {{"ChannelNumber", "42"}}, {{"ChannelNumber", "42"}}, true},
      {kTypeA, {{"ChannelMode", "Beta"}}, {{"ChannelMode", "b"}}, true},
      {kTypeA, {{"ChannelMode", "zeta"}}, {{"ChannelMode", "a"}}, false},
      {kTypeA, {{"Other", "3x"}}, {{"Other", "3x"}}, true},
      {"ID_NEW", {{"ChannelNumber", "3x"}}, {{"ChannelNumber", "3x"}}, true},
  };
  for (const Case& c : cases) {
    Pairs pairs = c.in;
    EXPECT_EQ(model_.ValidateChannelLocked(c.type, &pairs), c.valid)
        << c.type << " " << c.in[0].name << "=" << c.in[0].value;
    EXPECT_EQ(pairs, c.out) << c.type << " " << c.in[0].name;
  }
  // Validating ID_NEW left a property set behind for it, so validation is not read-only for a type
  // not seen before.
  EXPECT_EQ(model_.PropertySetIds(),
            (std::vector<std::string>{"ID_NEW", kTypeA, kTypeB}));
}

TEST_F(ModelSettingsTest, CollectDefaultSettingsAddsAnEmptySetForNewTypes) {
  EXPECT_EQ(model_.DefaultsLocked(kTypeA), kTypeADefaults);
  EXPECT_TRUE(model_.DefaultsLocked("ID_OTHER").empty());
  EXPECT_EQ(model_.PropertySetIds(),
            (std::vector<std::string>{"ID_OTHER", kTypeA, kTypeB}));
}

TEST_F(ModelSettingsTest, ModelPropertyInfosDescribeEveryKindInOrder) {
  PropertyDescriptionRecord* records = nullptr;
  int count = 0;
  ASSERT_TRUE(model_.GetModelPropertyInfos(&records, &count));
  ASSERT_EQ(count, 7);
  ASSERT_NE(records, nullptr);
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(records[i].kind, i) << i;  // the test model declares kinds 0-6
    EXPECT_EQ(std::string(records[i].name),
              kModelDefaults[static_cast<size_t>(i)].name);
    const void* details = records[i].details;
    EXPECT_NE(details, nullptr);
  }
  EXPECT_STREQ(records[1].label, "Host");
  // The details pointer is untyped and the reader must cast it to suit the record. Record 5 is
  // ModelPort, whose default text 7000 arrives here as a number. It must be read before the array
  // is freed.
  const auto* spin = static_cast<const SpinBoxDetails*>(records[5].details);
  EXPECT_EQ(spin->value, 7000);
  EXPECT_EQ(spin->maximum, 65535);
  EXPECT_TRUE(model_.FreeModelPropertyInfos(&records, count));
  EXPECT_EQ(records, nullptr);
}

// Records are per type, not per channel: channels 5 and 7 share the one for type A. Each holds an
// inner description array with its own count, while the host frees everything through the outer
// pointer.
TEST_F(ModelSettingsTest, ChannelPropertyInfosHaveOneRecordPerTypeInKeyOrder) {
  ChannelTypeDescriptionRecord* records = nullptr;
  int count = 0;
  ASSERT_TRUE(model_.GetChannelPropertyInfos(&records, &count));
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(records[0].id, kTypeA);
  ASSERT_EQ(records[0].descriptionCount, 2);
  EXPECT_STREQ(records[0].descriptions[1].name, "ChannelMode");
  EXPECT_EQ(records[0].descriptions[1].kind, kComboBox);
  EXPECT_STREQ(records[1].id, kTypeB);
  ASSERT_EQ(records[1].descriptionCount, 1);
  EXPECT_EQ(records[1].descriptions[0].kind, kSpinBox);
  EXPECT_TRUE(model_.FreeChannelPropertyInfos(&records, count));
  EXPECT_EQ(records, nullptr);
}

TEST_F(ModelSettingsTest, DescriptionOperationsRefuseNullPointers) {
  int count = 0;
  EXPECT_FALSE(model_.GetModelPropertyInfos(nullptr, &count));
  EXPECT_FALSE(model_.FreeModelPropertyInfos(nullptr, 0));
  EXPECT_FALSE(model_.GetChannelPropertyInfos(nullptr, &count));
  EXPECT_FALSE(model_.FreeChannelPropertyInfos(nullptr, 0));
}

// A host's free with a count or pointer of its own: at most what was handed
// out is freed, a second free or a foreign pointer is refused. Under the
// address sanitizer a free past the array would be reported.
TEST_F(ModelSettingsTest, FreesTrustNeitherTheHostsCountNorItsPointer) {
  struct Case {
    const char* name;
    int extra;  // added to the count handed out
    bool result;
  };
  // With 7 model records the counts passed are 7, 8, 1007 and 6. Each call succeeds and clears the
  // pointer, and even the short count ends the host's hold on the array.
  const Case cases[] = {
      {"exact count", 0, true},
      {"one too many", 1, true},
      {"far too many", 1000, true},
      {"one too few", -1, true},
  };
  for (const Case& c : cases) {
    PropertyDescriptionRecord* models = nullptr;
    ChannelTypeDescriptionRecord* types = nullptr;
    int model_count = 0;
    int type_count = 0;
    ASSERT_TRUE(model_.GetModelPropertyInfos(&models, &model_count));
    ASSERT_TRUE(model_.GetChannelPropertyInfos(&types, &type_count));
    // Free clears the host's pointers, so copies are needed to try the same addresses again.
    PropertyDescriptionRecord* const kept_models = models;
    ChannelTypeDescriptionRecord* const kept_types = types;
    EXPECT_EQ(model_.FreeModelPropertyInfos(&models, model_count + c.extra),
              c.result)
        << c.name;
    EXPECT_EQ(model_.FreeChannelPropertyInfos(&types, type_count + c.extra),
              c.result)
        << c.name;
    EXPECT_EQ(models, nullptr) << c.name;
    EXPECT_EQ(types, nullptr) << c.name;
    // Freed once: the same pointer again is not the model's any more.
    models = kept_models;
    types = kept_types;
    EXPECT_FALSE(model_.FreeModelPropertyInfos(&models, model_count)) << c.name;
    EXPECT_FALSE(model_.FreeChannelPropertyInfos(&types, type_count)) << c.name;
  }
}

TEST_F(ModelSettingsTest, FreesRefuseANullArrayAndANegativeCount) {
  PropertyDescriptionRecord* models = nullptr;
  ChannelTypeDescriptionRecord* types = nullptr;
  EXPECT_FALSE(model_.FreeModelPropertyInfos(&models, 0));
  EXPECT_FALSE(model_.FreeChannelPropertyInfos(&types, 0));
  // Shared by both calls and overwritten by the second, so the final frees name their counts, 7
  // and 2, directly.
  int count = 0;
  ASSERT_TRUE(model_.GetModelPropertyInfos(&models, &count));
  ASSERT_TRUE(model_.GetChannelPropertyInfos(&types, &count));
  // A negative count is refused before anything is released, so the pointer stays set and a later
  // free with a proper count succeeds.
  EXPECT_FALSE(model_.FreeModelPropertyInfos(&models, -1));
  EXPECT_FALSE(model_.FreeChannelPropertyInfos(&types, -1));
  ASSERT_NE(models, nullptr);  // refused: still the host's to free
  ASSERT_NE(types, nullptr);
  EXPECT_TRUE(model_.FreeModelPropertyInfos(&models, 7));
  EXPECT_TRUE(model_.FreeChannelPropertyInfos(&types, 2));
}

TEST(EmptyModelSettingsTest, NoPropertiesGiveEmptyArraysAndCountsOfZero) {
  HookLog log;
  // Built here because the fixture's model has properties. The array for no properties must not be
  // null, since Free refuses a null array and the host could not treat this case like the others.
  TestModel model(&log, TestModel::Contents::kEmpty);
  int count = -1;
  ASSERT_TRUE(model.GetModelSettingCount(&count));
  EXPECT_EQ(count, 0);
  PropertyDescriptionRecord* records = nullptr;
  ASSERT_TRUE(model.GetModelPropertyInfos(&records, &count));
  EXPECT_EQ(count, 0);
  EXPECT_NE(records, nullptr);  // an empty array, freed like any other
  EXPECT_TRUE(model.FreeModelPropertyInfos(&records, count));
  EXPECT_EQ(records, nullptr);
  ChannelTypeDescriptionRecord* types = nullptr;
  ASSERT_TRUE(model.GetChannelPropertyInfos(&types, &count));
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(model.FreeChannelPropertyInfos(&types, count));
  EXPECT_EQ(types, nullptr);
}

}  // namespace
}  // namespace plugin_test
