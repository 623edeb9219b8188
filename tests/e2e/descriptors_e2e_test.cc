// What a host reads from a freshly made model before it opens it: identity,
// channel type, schema, notify codes, settings and their descriptions.
#include <cstring>
#include <string>
#include <vector>

#include "host/record_text.h"
#include "mds/plugin_model.h"
#include "tests/e2e/plugin_test.h"

namespace e2e {
namespace {

// The channel type id that the tests below expect, whether it comes back as a type id, as the key
// of the schema or as the owner of a property description.
constexpr char kPlateType[] = "ID_VED_URI_CH_PLATE";

// The field holds exactly the text and NUL bytes after it up to its end.
template <size_t N>
::testing::AssertionResult FieldHolds(const char (&field)[N],
                                      const std::string& text) {
  // Comparing the text first gives a readable message for a wrong value; the loop below then looks
  // at what the text comparison cannot show.
  if (FieldText(field) != text) {
    return ::testing::AssertionFailure() << "field holds \"" << FieldText(field)
                                         << "\", not \"" << text << "\"";
  }
  // Starting at the text's length includes the terminator itself. For "VED URI", 7 characters,
  // bytes 7 to N - 1 must all be NUL, so one leftover 0xAB from a test's prefill fails. A text
  // that fills all N bytes leaves the loop nothing to check.
  for (size_t i = text.size(); i < N; ++i) {
    if (field[i] != '\0') {
      return ::testing::AssertionFailure()
             << "byte " << i << " after \"" << text << "\" is not NUL";
    }
  }
  return ::testing::AssertionSuccess();
}

using DescriptorsTest = PluginTest;

TEST_F(DescriptorsTest, IdentityRecordAndType) {
  ModelInfo info;
  std::memset(&info, 0xAB, sizeof(info));  // every byte must be written
  ASSERT_TRUE(model_->model()->GetModelInfo(&info));
  EXPECT_TRUE(FieldHolds(info.id, "ID_VED_URI"));
  EXPECT_TRUE(FieldHolds(info.version, "2.3.1.0"));
  EXPECT_TRUE(FieldHolds(info.name, "VED URI"));
  EXPECT_TRUE(FieldHolds(info.description, "VED URI"));
  EXPECT_TRUE(FieldHolds(info.text1, "VED URI"));
  EXPECT_TRUE(FieldHolds(info.text2, "VED URI"));
  EXPECT_TRUE(FieldHolds(info.text3, "VED URI"));
  EXPECT_TRUE(FieldHolds(info.text4, "VED URI"));
  EXPECT_TRUE(FieldHolds(info.longText, "VED URI"));

  // Starting from -1, which no check expects, keeps an output the call left untouched from passing
  // as an answer. The counts in the other tests start the same way.
  int type = -1;
  ASSERT_TRUE(model_->model()->GetModelType(&type));
  EXPECT_EQ(type, 4);
}

// Each list is read in two calls, first the count and then that many records. The buffers here
// have room for one record, so the count is asserted before it is passed on: a larger one must end
// the test rather than let the plug-in write past them.
TEST_F(DescriptorsTest, OnePlateChannelTypeLimitedToSixteen) {
  IPluginModel2* model = model_->model();
  int count = -1;
  ASSERT_TRUE(model->GetChannelTypeIdCount(&count));
  ASSERT_EQ(count, 1);
  char ids[1][65];
  std::memset(ids, 0xAB, sizeof(ids));
  ASSERT_TRUE(model->GetChannelTypeIds(ids, count));
  EXPECT_TRUE(FieldHolds(ids[0], kPlateType));

  ASSERT_TRUE(model->GetChannelTypeInfoCount(&count));
  ASSERT_EQ(count, 1);
  ChannelTypeInfo info;
  std::memset(&info, 0xAB, sizeof(info));
  ASSERT_TRUE(model->GetChannelTypeInfos(&info, count));
  EXPECT_TRUE(FieldHolds(info.id, kPlateType));
  EXPECT_TRUE(FieldHolds(info.name, "VED URI"));
  EXPECT_TRUE(FieldHolds(info.description, "VED URI"));
  EXPECT_EQ(info.limit, 16);
  EXPECT_EQ(info.option, 1);

  // Having no tags is a successful answer, not a refusal. The variable still holds 1 from the call
  // before, so reading 0 shows that this call wrote it.
  ASSERT_TRUE(model->GetChannelTypeTagCount(kPlateType, &count));
  EXPECT_EQ(count, 0);

  // The limit is inclusive: 16 plate channels pass and 17 do not. An unknown type acts as if its
  // limit were 0, so asking for none of it passes and asking for one fails.
  const struct {
    unsigned requested;
    const char* type;
    bool within;
  } kLimits[] = {
      {0, kPlateType, true},   {1, kPlateType, true}, {16, kPlateType, true},
      {17, kPlateType, false}, {0, "ID_OTHER", true}, {1, "ID_OTHER", false},
  };
  for (const auto& limit : kLimits) {
    EXPECT_EQ(model->CheckChannelTypeLimit(limit.requested, limit.type),
              limit.within)
        << limit.requested << " channels of " << limit.type;
  }
}

TEST_F(DescriptorsTest, GenericChannelType) {
  char text[257];
  std::memset(text, 0xAB, sizeof(text));
  ASSERT_TRUE(model_->model()->GetGenericChannelTypeId(text));
  EXPECT_TRUE(FieldHolds(text, "VEXO_LPR_Generic"));
  // Filled again, because the id just written would otherwise leave NUL bytes behind that could
  // hide a tail the second call did not write.
  std::memset(text, 0xAB, sizeof(text));
  ASSERT_TRUE(model_->model()->GetGenericChannelTypeName(text));
  EXPECT_TRUE(FieldHolds(text, "Generic LPR channel"));
}

// One pair of calls serves both kinds of id, the model's own and a channel type's, and each has
// its own codes. The lower-case entry shows that the lookup respects case.
TEST_F(DescriptorsTest, NotifyCodesOfModelAndChannelType) {
  const struct {
    const char* id;
    bool declared;
    std::vector<int> codes;
  } kLists[] = {
      {"ID_VED_URI", true, {kNotifyConnectionLost, kNotifyConnectionRestored}},
      {kPlateType, true, {3902, 3903}},
      {"ID_VED_URI_CH_OTHER", false, {}},
      {"id_ved_uri", false, {}},
  };
  for (const auto& list : kLists) {
    SCOPED_TRACE(list.id);
    int count = -1;
    EXPECT_EQ(model_->model()->GetNotifyCodeCount(list.id, &count),
              list.declared);
    // A refused id must still set the count: -1 has to become 0, so that a host ignoring the
    // return value loops over nothing.
    EXPECT_EQ(count, static_cast<int>(list.codes.size()));
    // Four slots are more than any list here needs. A slot the call skipped keeps its -1 and fails
    // the comparison, once the vector is cut to the expected length. For a refused id both sides
    // are then empty, and the return value is what is tested.
    std::vector<int> codes(4, -1);
    EXPECT_EQ(model_->model()->GetNotifyCodes(list.id, codes.data(), count),
              list.declared);
    codes.resize(list.codes.size());
    EXPECT_EQ(codes, list.codes);
  }
}

// The plug-in allocates the array and the caller hands it back with the same count. The free call
// takes the pointer's address and must null it, so the caller keeps no dangling pointer. The
// schema itself exists although both of its lists are empty, which must show as zero counts with
// null pointers.
TEST_F(DescriptorsTest, OneSchemaWithoutEntriesOrFields) {
  MetadataSchema* schemas = nullptr;
  int count = -1;
  ASSERT_TRUE(model_->model()->GetMetadataSchemas(&schemas, &count));
  ASSERT_EQ(count, 1);
  ASSERT_NE(schemas, nullptr);
  EXPECT_TRUE(FieldHolds(schemas[0].typeId, kPlateType));
  // Packed fields are copied out before gtest takes references to them.
  const int32_t number1 = schemas[0].number1;
  const int32_t number2 = schemas[0].number2;
  const int32_t entry_count = schemas[0].entryCount;
  const SchemaEntryRecord* entries = schemas[0].entries;
  const int32_t field_count = schemas[0].fieldCount;
  const SchemaFieldRecord* fields = schemas[0].fields;
  EXPECT_EQ(number1, 0);
  EXPECT_EQ(number2, 10);
  EXPECT_EQ(entry_count, 0);
  EXPECT_EQ(entries, nullptr);
  EXPECT_EQ(field_count, 0);
  EXPECT_EQ(fields, nullptr);
  EXPECT_TRUE(model_->model()->FreeMetadataSchemas(&schemas, count));
  EXPECT_EQ(schemas, nullptr);
}

// The comparison covers order as well as content, and the port is held as text, not as a number.
TEST_F(DescriptorsTest, ModelSettingsHoldTheDefaultServer) {
  const std::vector<Setting> expected = {{"ModelLPRServerIP", "127.0.0.1"},
                                         {"ModelLPRServerPort", "7000"}};
  EXPECT_EQ(model_->session()->ModelSettings(), expected);
}

// The longest name the resolver answers, 253 bytes, fits in its absolute
// form too (a final dot, 254 bytes); a longer text is refused.
TEST_F(DescriptorsTest, ServerAddressTakesTheLongestAbsoluteName) {
  std::string name;
  for (int label = 0; label < 25; ++label) name += "abcdefghi.";
  name += "abc";
  ASSERT_EQ(name.size(), 253u);
  const struct {
    std::string text;
    bool valid;
  } kCases[] = {{name, true}, {name + ".", true}, {name + "..", false}};
  for (const auto& c : kCases) {
    std::string error;
    EXPECT_EQ(model_->session()->ApplySettings({{"ModelLPRServerIP", c.text}},
                                               &error),
              c.valid)
        << c.text.size() << " bytes: " << error;
  }
}

TEST_F(DescriptorsTest, ModelPropertyDescriptions) {
  PropertyDescriptionRecord* records = nullptr;
  int count = -1;
  ASSERT_TRUE(model_->model()->GetModelPropertyInfos(&records, &count));
  ASSERT_EQ(count, 2);
  ASSERT_NE(records, nullptr);

  const PropertyDescriptionRecord& host = records[0];
  EXPECT_TRUE(FieldHolds(host.name, "ModelLPRServerIP"));
  EXPECT_TRUE(FieldHolds(host.label, "VIT IP"));
  EXPECT_EQ(host.flag, 1);
  ASSERT_EQ(host.kind, 1);  // line edit
  const void* host_details = host.details;
  ASSERT_NE(host_details, nullptr);
  const auto* line = static_cast<const LineEditDetails*>(host_details);
  EXPECT_EQ(line->maxLength, 254);
  EXPECT_EQ(line->digitsOnly, 0);
  EXPECT_TRUE(FieldHolds(line->text, "127.0.0.1"));

  const PropertyDescriptionRecord& port = records[1];
  EXPECT_TRUE(FieldHolds(port.name, "ModelLPRServerPort"));
  EXPECT_TRUE(FieldHolds(port.label, "VIT Port"));
  EXPECT_EQ(port.flag, 1);
  ASSERT_EQ(port.kind, 5);  // spin box
  const void* port_details = port.details;
  ASSERT_NE(port_details, nullptr);
  const auto* spin = static_cast<const SpinBoxDetails*>(port_details);
  EXPECT_EQ(spin->value, 7000);
  EXPECT_EQ(spin->maximum, 65535);
  EXPECT_EQ(spin->minimum, 1);
  EXPECT_EQ(spin->step, 1);

  EXPECT_TRUE(model_->model()->FreeModelPropertyInfos(&records, count));
  EXPECT_EQ(records, nullptr);
}

// The descriptions are nested one level deeper than the model's: each channel type record carries
// its own count and array of them.
TEST_F(DescriptorsTest, ChannelTypePropertyDescription) {
  ChannelTypeDescriptionRecord* types = nullptr;
  int count = -1;
  ASSERT_TRUE(model_->model()->GetChannelPropertyInfos(&types, &count));
  ASSERT_EQ(count, 1);
  ASSERT_NE(types, nullptr);
  EXPECT_TRUE(FieldHolds(types[0].id, kPlateType));
  const int32_t description_count = types[0].descriptionCount;
  const PropertyDescriptionRecord* descriptions = types[0].descriptions;
  ASSERT_EQ(description_count, 1);
  ASSERT_NE(descriptions, nullptr);

  const PropertyDescriptionRecord& global_id = descriptions[0];
  EXPECT_TRUE(FieldHolds(global_id.name, "VedUriEditGlobalID"));
  EXPECT_TRUE(FieldHolds(global_id.label, "Channel"));
  ASSERT_EQ(global_id.kind, 1);  // line edit
  const void* details = global_id.details;
  ASSERT_NE(details, nullptr);
  const auto* line = static_cast<const LineEditDetails*>(details);
  EXPECT_EQ(line->maxLength, 128);
  // Unlike the server address, this line edit accepts digits alone, and its default "0" fits that
  // rule.
  EXPECT_EQ(line->digitsOnly, 1);
  EXPECT_TRUE(FieldHolds(line->text, "0"));

  // The count passed back is that of the channel types, not of the descriptions inside them.
  EXPECT_TRUE(model_->model()->FreeChannelPropertyInfos(&types, count));
  EXPECT_EQ(types, nullptr);
}

// The library's release function is called directly, so the null pointer reaches the plug-in
// itself. State 0 is the stopped state.
TEST_F(DescriptorsTest, NewModelIsStoppedAndNullIsNotReleased) {
  EXPECT_EQ(model_->State(), 0);
  EXPECT_FALSE(library().release()(nullptr));
  // The model is untouched by the refused release.
  EXPECT_EQ(model_->State(), 0);
}

}  // namespace
}  // namespace e2e
