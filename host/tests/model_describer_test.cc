/*
 * Runs the describer against a fake model and compares its printed lines word for word, so a
 * change to a field's name, order or quoting fails here. Whole-model tests go through Describe,
 * which sends DescribeModel's records through a LineWriter into captured output and reads them
 * back. The later tests call PropertyKindName and DescribeProperty directly with hand-built
 * records, which reaches kinds and details that the fake model does not declare.
 */
#include "host/model_describer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/tests/captured_output.h"
#include "host/tests/fake_model.h"

namespace {

// The model is only borrowed, so a caller can still ask it about unreturned arrays afterwards.
// WithoutTime takes the changing time out of each line, which is what lets the tests compare exact
// text.
std::vector<std::string> Describe(FakeModel* model, bool json) {
  CapturedOutput output;
  LineWriter writer(output.file(), json);
  DescribeModel(model, &writer);
  std::vector<std::string> lines;
  for (const std::string& line : output.Lines()) {
    lines.push_back(WithoutTime(line));
  }
  return lines;
}

// Comparing the whole vector also pins the order: identity, channel types, notify codes, schema,
// then properties, with the model's own before those of the channel type. An empty code list
// prints as a dash, and values that are empty or hold a space are quoted.
TEST(ModelDescriberTest, PrintsEveryDeclarationAndFreesEveryArray) {
  FakeModel model;
  std::vector<std::string> lines = Describe(&model, false);
  EXPECT_EQ(
      lines,
      (std::vector<std::string>{
          "identity id=ID_FAKE version=9.9.9.9 name=\"Fake model\" "
          "description=\"A fake\" text1=\"\" text2=\"\" text3=\"\" "
          "text4=\"\" long_text=\"long text\" model_type=4",
          "channel_type_ids ids=ID_VED_URI_CH_PLATE",
          "channel_type id=ID_VED_URI_CH_PLATE name=Plates "
          "description=\"Plate channel\" limit=2 option=1 "
          "tags=lpr,\"tag two\"",
          "generic_channel_type id=FAKE_Generic name=\"Generic fake "
          "channel\"",
          "notify_codes id=ID_FAKE codes=3600,3601",
          "notify_codes id=ID_VED_URI_CH_PLATE codes=-",
          "schema type_id=ID_VED_URI_CH_PLATE number1=0 number2=10 "
          "entries=0 fields=0",
          "property scope=model name=ModelLPRServerIP label=\"VIT IP\" "
          "kind=1 kind_name=LineEdit flag=true value=127.0.0.1 "
          "max_length=253 digits_only=0 extra_a=1 extra_b=0",
          "property scope=model name=ModelLPRServerPort label=\"VIT Port\" "
          "kind=5 kind_name=SpinBox flag=true value=7000 minimum=1 "
          "maximum=65535 step=1",
          "property scope=ID_VED_URI_CH_PLATE name=VedUriEditGlobalID "
          "label=Channel kind=1 kind_name=LineEdit flag=true value=0 "
          "max_length=253 digits_only=1 extra_a=1 extra_b=0"}));
  // Checked after the description has finished: an array the describer took from the model and did
  // not give back would leave this count above zero.
  EXPECT_EQ(model.outstanding_arrays(), 0);
}

TEST(ModelDescriberTest, JsonLinesAreObjects) {
  FakeModel model;
  std::vector<std::string> lines = Describe(&model, true);
  // These are the same ten records as in the plain form. The assertion has to stop the test on a
  // mismatch because index 8 is read next; that index is the second property, after seven other
  // records and the server IP.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[8],
            "{\"event\":\"property\",\"scope\":\"model\",\"name\":"
            "\"ModelLPRServerPort\",\"label\":\"VIT Port\",\"kind\":5,"
            "\"kind_name\":\"SpinBox\",\"flag\":true,\"value\":7000,"
            "\"minimum\":1,\"maximum\":65535,\"step\":1}");
}

struct KindCase {
  int32_t kind;
  const char* name;
};

class PropertyKindNameTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(PropertyKindNameTest, NamesEachKind) {
  EXPECT_STREQ(PropertyKindName(GetParam().kind), GetParam().name);
}

// 0 to 6 are the named kinds. 7 and -1 lie just outside each end and must give a fallback name,
// not an out-of-range lookup.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PropertyKindNameTest,
    ::testing::Values(KindCase{0, "CheckBox"}, KindCase{1, "LineEdit"},
                      KindCase{2, "ComboBox"}, KindCase{3, "Slider"},
                      KindCase{4, "Radio"}, KindCase{5, "SpinBox"},
                      KindCase{6, "TextEdit"}, KindCase{7, "unknown"},
                      KindCase{-1, "unknown"}));

// One zeroed record is reused for each kind, so the label stays empty and the flag false
// throughout. The kind decides how the details pointer is read, so both must change together. A
// choice prints as value=text, here 1=Low, and the current value 2 is an item's value, not its
// text.
TEST(DescribePropertyTest, ShowsChoicesAndSliderAndCheckBoxDetails) {
  ChoiceItemRecord items[2] = {};
  std::snprintf(items[0].text, sizeof(items[0].text), "Low");
  std::snprintf(items[0].value, sizeof(items[0].value), "1");
  std::snprintf(items[1].text, sizeof(items[1].text), "High");
  std::snprintf(items[1].value, sizeof(items[1].value), "2");
  ChoiceDetails choice{};
  std::snprintf(choice.currentValue, sizeof(choice.currentValue), "2");
  choice.items = items;
  choice.itemCount = 2;
  PropertyDescriptionRecord record{};
  std::snprintf(record.name, sizeof(record.name), "Level");
  record.kind = 2;
  record.details = &choice;
  EXPECT_EQ(DescribeProperty("model", record).Plain(),
            "property scope=model name=Level label=\"\" kind=2 "
            "kind_name=ComboBox flag=false value=2 items=\"1=Low\",\"2=High\"");

  // The initialisers follow the struct's member order, in which the maximum comes before the
  // minimum: 100 then 0 prints as minimum=0 maximum=100.
  SliderDetails slider{50, 100, 0, 5, 1};
  record.kind = 3;
  record.details = &slider;
  EXPECT_EQ(DescribeProperty("model", record).Plain(),
            "property scope=model name=Level label=\"\" kind=3 "
            "kind_name=Slider flag=false value=50 minimum=0 maximum=100 "
            "step=5 extra=1");

  CheckBoxDetails check{1};
  record.kind = 0;
  record.details = &check;
  EXPECT_EQ(DescribeProperty("x", record).Plain(),
            "property scope=x name=Level label=\"\" kind=0 "
            "kind_name=CheckBox flag=false checked=true");

  // The details pointer still refers to the check box here. An unknown kind must end the line
  // after the flag, because nothing tells how its details are laid out.
  record.kind = 9;
  EXPECT_EQ(DescribeProperty("x", record).Plain(),
            "property scope=x name=Level label=\"\" kind=9 "
            "kind_name=unknown flag=false");
}

}  // namespace
