/*
 * Checks how a model hands its descriptive data to a host: fixed-size text fields, counted lists,
 * packed records and allocated schema arrays. Caller buffers are filled with a sentinel byte
 * beforehand where it matters, so a check can tell what the model wrote, NUL padding included,
 * from what it left alone. Counts are asked for first where a test follows the host's usual path,
 * then the list is fetched and compared with the contents of the shared test model. A second
 * fixture builds the same model with empty contents and pins the answers given when there is
 * nothing to describe. The model is not opened here, so these calls need no worker.
 */
#include "plugin/model_descriptors.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "plugin/metadata_model_base.h"
#include "plugin/tests/test_model.h"

namespace plugin_test {
namespace {

// Must not be NUL: FieldHolds wants NUL bytes up to the end of a field, so a tail the model failed
// to write still shows this byte and fails the check.
constexpr char kSentinel = '\x5A';

// True when the field holds the text followed by NUL bytes to its end.
bool FieldHolds(const char* field, size_t size, const std::string& text) {
  // Text as long as the field would leave no room for a terminator, so it does not count as held:
  // a 65-byte field holds 64 characters at most.
  if (text.size() >= size) return false;
  if (std::memcmp(field, text.data(), text.size()) != 0) return false;
  for (size_t i = text.size(); i < size; ++i) {
    if (field[i] != '\0') return false;
  }
  return true;
}

// Takes the size from the array type, so the check covers the whole declared field and the caller
// cannot pass a wrong length.
template <size_t N>
bool FieldHolds(const char (&field)[N], const std::string& text) {
  return FieldHolds(field, N, text);
}

// Means something only for a buffer that was filled with kSentinel beforehand; one NUL written by
// the model is enough to make it false.
template <size_t N>
bool Untouched(const char (&field)[N]) {
  for (size_t i = 0; i < N; ++i) {
    if (field[i] != kSentinel) return false;
  }
  return true;
}

TEST(CopyCountTest, CopiesAtMostWhatTheHostAskedForAndWhatExists) {
  struct Case {
    int count;
    size_t available;
    size_t copied;
  };
  // The result is the count clamped to the range from zero to what is available: -5 of 3 gives 0,
  // 2 of 3 gives 2, and 9 of 3 gives 3.
  const Case cases[] = {{0, 3, 0}, {-5, 3, 0}, {2, 3, 2},
                        {3, 3, 3}, {9, 3, 3},  {4, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(CopyCount(c.count, c.available), c.copied)
        << c.count << " of " << c.available;
  }
}

class ModelDescriptorsTest : public testing::Test {
 protected:
  // Declared before the model, which is given its address: members are destroyed in reverse order,
  // so the log outlives the model.
  HookLog log_;
  TestModel model_{&log_};
};

TEST_F(ModelDescriptorsTest, ModelInfoArrivesWhole) {
  ModelInfo info;
  std::memset(&info, kSentinel, sizeof(info));
  ASSERT_TRUE(model_.GetModelInfo(&info));
  EXPECT_TRUE(FieldHolds(info.id, kModelIdText));
  EXPECT_TRUE(FieldHolds(info.version, "1.2.3.4"));
  EXPECT_TRUE(FieldHolds(info.name, "Test model"));
  // FieldHolds insists on a terminator, so 256 characters pass only if the field has at least 257
  // bytes.
  EXPECT_TRUE(FieldHolds(info.description, std::string(256, 'd')));
  EXPECT_TRUE(FieldHolds(info.text4, "four"));
  EXPECT_TRUE(FieldHolds(info.longText, "a long text"));
  int type = 0;
  ASSERT_TRUE(model_.GetModelType(&type));
  EXPECT_EQ(type, 7);
}

TEST_F(ModelDescriptorsTest, ChannelTypeIdsAreCutToTheirField) {
  int count = 0;
  ASSERT_TRUE(model_.GetChannelTypeIdCount(&count));
  ASSERT_EQ(count, 3);
  // Each row takes 64 characters and a terminating NUL.
  char ids[3][65];
  std::memset(ids, kSentinel, sizeof(ids));
  ASSERT_TRUE(model_.GetChannelTypeIds(ids, count));
  EXPECT_TRUE(FieldHolds(ids[0], kTypeA));
  EXPECT_TRUE(FieldHolds(ids[1], kTypeB));
  ASSERT_EQ(LongTypeId().size(), 70u);
  // The 70-character id loses its last six characters, because the 65th byte of the row belongs to
  // the NUL.
  EXPECT_TRUE(FieldHolds(ids[2], LongTypeId().substr(0, 64)));
  EXPECT_EQ(ids[2][64], '\0');
}

TEST_F(ModelDescriptorsTest, CountsLargerThanTheListsCopyOnlyWhatExists) {
  char ids[5][65];
  std::memset(ids, kSentinel, sizeof(ids));
  // Five rows are asked for and three ids exist. The call still succeeds, and rows 3 and 4 must
  // keep the sentinel.
  ASSERT_TRUE(model_.GetChannelTypeIds(ids, 5));
  EXPECT_TRUE(FieldHolds(ids[1], kTypeB));
  EXPECT_TRUE(Untouched(ids[3]));
  EXPECT_TRUE(Untouched(ids[4]));

  ChannelTypeInfo infos[6];
  std::memset(infos, kSentinel, sizeof(infos));
  // Four infos exist, so indexes 4 and 5 stay untouched. Index 3 carries the id of type A again,
  // the duplicate that the tag tests rely on.
  ASSERT_TRUE(model_.GetChannelTypeInfos(infos, 6));
  EXPECT_TRUE(FieldHolds(infos[3].id, kTypeA));
  EXPECT_TRUE(Untouched(infos[4].id));
  EXPECT_TRUE(Untouched(infos[5].description));

  char tags[4][65];
  std::memset(tags, kSentinel, sizeof(tags));
  ASSERT_TRUE(model_.GetChannelTypeTags(kTypeA, tags, 4));
  EXPECT_TRUE(FieldHolds(tags[1], "tagA2"));
  EXPECT_TRUE(Untouched(tags[2]));

  // The -9 entries play the part of the sentinel: three codes are written and the last two places
  // must keep their value.
  int codes[5] = {-9, -9, -9, -9, -9};
  ASSERT_TRUE(model_.GetNotifyCodes(kTypeA, codes, 5));
  EXPECT_EQ(std::vector<int>(codes, codes + 5),
            std::vector<int>({1, 2, 3, -9, -9}));
}

TEST_F(ModelDescriptorsTest, NegativeAndSmallerCountsCopyThatMany) {
  char ids[2][65];
  std::memset(ids, kSentinel, sizeof(ids));
  // A negative count is treated as zero, not as an error: the call returns true and writes
  // nothing.
  ASSERT_TRUE(model_.GetChannelTypeIds(ids, -1));
  EXPECT_TRUE(Untouched(ids[0]));
  ASSERT_TRUE(model_.GetChannelTypeIds(ids, 1));
  EXPECT_TRUE(FieldHolds(ids[0], kTypeA));
  EXPECT_TRUE(Untouched(ids[1]));
}

TEST_F(ModelDescriptorsTest, ChannelTypeInfosCarryTheirFieldsCut) {
  int count = 0;
  ASSERT_TRUE(model_.GetChannelTypeInfoCount(&count));
  ASSERT_EQ(count, 4);
  ChannelTypeInfo infos[4];
  std::memset(infos, kSentinel, sizeof(infos));
  ASSERT_TRUE(model_.GetChannelTypeInfos(infos, count));
  EXPECT_TRUE(FieldHolds(infos[0].id, kTypeA));
  EXPECT_TRUE(FieldHolds(infos[0].name, "Type A"));
  EXPECT_TRUE(FieldHolds(infos[0].description, "The first type"));
  EXPECT_EQ(infos[0].limit, 16);
  EXPECT_EQ(infos[0].option, 1);
  EXPECT_EQ(infos[0].pad, kSentinel);  // the pad byte is not written
  EXPECT_TRUE(FieldHolds(infos[1].description, std::string(256, 'b')));
  // Infos cut a long id at the same place as the id list does, so a host can match the two by
  // their text.
  EXPECT_TRUE(FieldHolds(infos[2].id, LongTypeId().substr(0, 64)));
  EXPECT_TRUE(FieldHolds(infos[2].name, std::string(64, 'n')));
  EXPECT_EQ(infos[2].option, 9);
}

TEST_F(ModelDescriptorsTest, TagCountTakesTheLastEqualTypeAndTagsTheFirst) {
  int count = -1;
  ASSERT_TRUE(model_.GetChannelTypeTagCount(kTypeA, &count));
  EXPECT_EQ(count, 1);  // the later definition of type A has one tag
  char tags[2][65];
  // Two tags are asked for although the count just said one. Both rows are filled, which shows
  // that the list is read from the first definition and not from the one that was counted.
  ASSERT_TRUE(model_.GetChannelTypeTags(kTypeA, tags, 2));
  EXPECT_TRUE(FieldHolds(tags[0], "tagA1"));
  EXPECT_TRUE(FieldHolds(tags[1], "tagA2"));
  // The lookup is given the full 70-character id and finds the type; the cut applies to the tag on
  // its way out to the 65-byte row.
  ASSERT_TRUE(model_.GetChannelTypeTags(LongTypeId().c_str(), tags, 1));
  EXPECT_TRUE(FieldHolds(tags[0], LongTypeId().substr(0, 64)));
}

TEST_F(ModelDescriptorsTest, UnknownTypeHasZeroTagsAndNoTagList) {
  int count = -1;
  // An unknown type is not an error for the count: it returns true and zero, the same answer as
  // for type B, which is declared without tags. The tag list call below is the one that tells the
  // two cases apart.
  EXPECT_TRUE(model_.GetChannelTypeTagCount("ID_NOT_DECLARED", &count));
  EXPECT_EQ(count, 0);
  ASSERT_TRUE(model_.GetChannelTypeTagCount(kTypeB, &count));
  EXPECT_EQ(count, 0);
  char tags[1][65];
  EXPECT_FALSE(model_.GetChannelTypeTags("ID_NOT_DECLARED", tags, 1));
  EXPECT_FALSE(model_.GetChannelTypeTags("id_test_ch_a", tags, 1));
  // Asking for no tags of a declared type succeeds, so false above stands for a type that was not
  // found and not for an empty list.
  EXPECT_TRUE(model_.GetChannelTypeTags(kTypeB, tags, 0));
}

TEST_F(ModelDescriptorsTest, ChannelTypeLimitIsThatOfTheFirstEqualType) {
  struct Case {
    unsigned requested;
    const char* type;
    bool ok;
  };
  // A request equal to the limit passes and one above it fails: 16 and 17 for type A, 2 and 3 for
  // type B. An undeclared type acts as if its limit were zero, so 0 passes and 1 does not.
  // 0xFFFFFFFF would be -1 as a signed int and slip under the limit, so the comparison has to be
  // unsigned. The trailing space in the last id makes it a different, undeclared type.
  const Case cases[] = {
      {0, kTypeA, true},
      {16, kTypeA, true},
      {17, kTypeA, false},
      {2, kTypeB, true},
      {3, kTypeB, false},
      {0, "ID_NOT_DECLARED", true},
      {1, "ID_NOT_DECLARED", false},
      {0xFFFFFFFFu, kTypeA, false},
      {16, "ID_TEST_CH_A ", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(model_.CheckChannelTypeLimit(c.requested, c.type), c.ok)
        << c.requested << " of " << c.type;
  }
}

TEST_F(ModelDescriptorsTest, GenericChannelTypeFillsTheWholeField) {
  char text[257];
  std::memset(text, kSentinel, sizeof(text));
  ASSERT_TRUE(model_.GetGenericChannelTypeId(text));
  EXPECT_TRUE(FieldHolds(text, kGenericId));
  // Filled again so that the second call cannot pass on NUL padding left by the first.
  std::memset(text, kSentinel, sizeof(text));
  ASSERT_TRUE(model_.GetGenericChannelTypeName(text));
  EXPECT_TRUE(FieldHolds(text, kGenericName));
}

TEST_F(ModelDescriptorsTest, NotifyCodesOfTheFirstEqualList) {
  int count = -1;
  // Code lists are looked up by an id that may be the model's own or that of a channel type.
  ASSERT_TRUE(model_.GetNotifyCodeCount(kModelIdText, &count));
  EXPECT_EQ(count, 2);
  ASSERT_TRUE(model_.GetNotifyCodeCount(kTypeA, &count));
  EXPECT_EQ(count, 3);
  count = -1;
  // The failing call still writes its output: count was reset to -1 just before, so the zero below
  // comes from this call.
  EXPECT_FALSE(model_.GetNotifyCodeCount("ID_OTHER", &count));
  EXPECT_EQ(count, 0);
  int codes[2] = {0, 0};
  ASSERT_TRUE(model_.GetNotifyCodes(kModelIdText, codes, 2));
  EXPECT_EQ(codes[0], 3600);
  EXPECT_EQ(codes[1], 3601);
  EXPECT_FALSE(model_.GetNotifyCodes("ID_OTHER", codes, 2));
}

TEST_F(ModelDescriptorsTest, SchemasArriveInNewArraysWithNullItemPointers) {
  MetadataSchema* schemas = nullptr;
  int count = 0;
  // The model allocates the array and hands it over; it has to go back through FreeMetadataSchemas
  // together with its count.
  ASSERT_TRUE(model_.GetMetadataSchemas(&schemas, &count));
  ASSERT_EQ(count, 2);
  ASSERT_NE(schemas, nullptr);
  // Packed fields are copied out before the checks take references to them.
  const MetadataSchema plates = schemas[0];
  // Copying the schema copies the pointers and not what they point to, so entries and fields stay
  // valid only until the schemas are freed.
  const SchemaEntryRecord* entries = plates.entries;
  const SchemaFieldRecord* fields = plates.fields;
  EXPECT_TRUE(FieldHolds(plates.typeId, kTypeA));
  // The unary plus makes a temporary int of the packed member, because EXPECT_EQ takes its
  // arguments by reference and a packed member may be misaligned.
  EXPECT_EQ(+plates.number1, 11);
  EXPECT_EQ(+plates.number2, 12);
  ASSERT_EQ(+plates.entryCount, 2);
  ASSERT_NE(entries, nullptr);
  EXPECT_EQ(+entries[0].code1, 1);
  EXPECT_EQ(+entries[0].code2, 2);
  EXPECT_TRUE(FieldHolds(entries[0].text1, "entry one"));
  EXPECT_TRUE(FieldHolds(entries[0].text2, std::string(64, 'e')));
  EXPECT_EQ(+entries[1].code1, 3);
  EXPECT_TRUE(FieldHolds(entries[1].text2, "second"));
  ASSERT_EQ(+plates.fieldCount, 1);
  ASSERT_NE(fields, nullptr);
  EXPECT_TRUE(FieldHolds(fields[0].text1, "f1"));
  EXPECT_TRUE(FieldHolds(fields[0].text2, "f2"));
  EXPECT_TRUE(FieldHolds(fields[0].text3, std::string(64, 'f')));
  EXPECT_EQ(+fields[0].number, 42);
  const MetadataSchema bare = schemas[1];
  const SchemaEntryRecord* bare_entries = bare.entries;
  const SchemaFieldRecord* bare_fields = bare.fields;
  EXPECT_TRUE(FieldHolds(bare.typeId, "ID_TEST_BARE"));
  EXPECT_EQ(+bare.number1, -1);
  EXPECT_EQ(+bare.entryCount, 0);
  // A schema without entries or fields carries null pointers and not zero-length arrays, so a
  // reader has to go by the counts.
  EXPECT_EQ(bare_entries, nullptr);
  EXPECT_EQ(+bare.fieldCount, 0);
  EXPECT_EQ(bare_fields, nullptr);
  // Takes the address of the pointer so that it can set the host's copy to null once the memory is
  // released.
  EXPECT_TRUE(model_.FreeMetadataSchemas(&schemas, count));
  EXPECT_EQ(schemas, nullptr);
}

TEST_F(ModelDescriptorsTest, EachSchemaRequestGetsItsOwnArrays) {
  MetadataSchema* first = nullptr;
  MetadataSchema* second = nullptr;
  int count = 0;
  ASSERT_TRUE(model_.GetMetadataSchemas(&first, &count));
  ASSERT_TRUE(model_.GetMetadataSchemas(&second, &count));
  EXPECT_NE(first, second);
  const SchemaEntryRecord* first_entries = first[0].entries;
  const SchemaEntryRecord* second_entries = second[0].entries;
  EXPECT_NE(first_entries, second_entries);
  EXPECT_TRUE(model_.FreeMetadataSchemas(&first, count));
  // Read after the first result was freed: nothing in the second may point into the first.
  EXPECT_TRUE(FieldHolds(second_entries[1].text1, "entry two"));
  // A count beyond the schemas frees only the records that exist.
  EXPECT_TRUE(model_.FreeMetadataSchemas(&second, count + 5));
  EXPECT_EQ(second, nullptr);
}

TEST_F(ModelDescriptorsTest, NullOutputPointersAreRefused) {
  EXPECT_FALSE(model_.GetModelInfo(nullptr));
  EXPECT_FALSE(model_.GetChannelTypeIdCount(nullptr));
  EXPECT_FALSE(model_.GetChannelTypeIds(nullptr, 1));
  EXPECT_FALSE(model_.GetChannelTypeInfos(nullptr, 1));
  EXPECT_FALSE(model_.GetMetadataSchemas(nullptr, nullptr));
  EXPECT_FALSE(model_.FreeMetadataSchemas(nullptr, 0));
  // Type A does have codes, so the null array alone accounts for the refusal.
  EXPECT_FALSE(model_.GetNotifyCodes(kTypeA, nullptr, 1));
}

class EmptyModelTest : public testing::Test {
 protected:
  HookLog log_;
  TestModel model_{&log_, TestModel::Contents::kEmpty};
};

TEST_F(EmptyModelTest, CountsAreZeroAndLookupsFail) {
  int count = -1;
  ASSERT_TRUE(model_.GetChannelTypeIdCount(&count));
  EXPECT_EQ(count, 0);
  count = -1;
  ASSERT_TRUE(model_.GetChannelTypeInfoCount(&count));
  EXPECT_EQ(count, 0);
  char tags[1][65];
  EXPECT_FALSE(model_.GetChannelTypeTags(kTypeA, tags, 1));
  EXPECT_FALSE(model_.GetChannelTypeTags("", tags, 1));
  count = -1;
  // The calls differ on an unknown id: the tag count succeeds with zero, while the notify code
  // count below fails and also writes zero.
  EXPECT_TRUE(model_.GetChannelTypeTagCount(kTypeA, &count));
  EXPECT_EQ(count, 0);
  count = -1;
  EXPECT_FALSE(model_.GetNotifyCodeCount(kModelIdText, &count));
  EXPECT_EQ(count, 0);
  int codes[1] = {0};
  EXPECT_FALSE(model_.GetNotifyCodes(kModelIdText, codes, 1));
  // With no types declared the limit acts as zero, so a request for no channels still passes.
  EXPECT_TRUE(model_.CheckChannelTypeLimit(0, kTypeA));
  EXPECT_FALSE(model_.CheckChannelTypeLimit(1, kTypeA));
}

TEST_F(EmptyModelTest, NoSchemasGivesFalseAndANullArray) {
  MetadataSchema marker;
  // Starts at a local object, so a null pointer afterwards proves that the failing call wrote it
  // and left the host nothing to free.
  MetadataSchema* schemas = &marker;
  int count = -1;
  EXPECT_FALSE(model_.GetMetadataSchemas(&schemas, &count));
  EXPECT_EQ(schemas, nullptr);
  EXPECT_EQ(count, 0);
}

TEST_F(EmptyModelTest, DescriptiveRecordsAreAllZero) {
  ModelInfo info;
  std::memset(&info, kSentinel, sizeof(info));
  ASSERT_TRUE(model_.GetModelInfo(&info));
  const ModelInfo zero = {};
  // Compared byte for byte with a zeroed record: the model has to write the whole of it even when
  // it has no text to put there.
  EXPECT_EQ(std::memcmp(&info, &zero, sizeof(info)), 0);
  int type = -1;
  ASSERT_TRUE(model_.GetModelType(&type));
  EXPECT_EQ(type, 0);
  char text[257];
  std::memset(text, kSentinel, sizeof(text));
  ASSERT_TRUE(model_.GetGenericChannelTypeName(text));
  EXPECT_TRUE(FieldHolds(text, ""));
}

}  // namespace
}  // namespace plugin_test
