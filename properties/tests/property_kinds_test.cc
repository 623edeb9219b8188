/*
 * Checks how each kind of property validates, stores, reports and copies its value. Most tests
 * build a property with the fixture, feed it text through IsValid and SetNameValue, then read it
 * back. Two ways of reading are kept apart: GetNameValue, which can refuse a value that breaks the
 * property's limits, and WriteCurrentValue, which writes the stored value regardless. Marker
 * values set beforehand show whether a refused call left its target alone. The choice tests run
 * once for each choice kind, with the differences held in a parameter.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <typeinfo>
#include <vector>

#include "properties/metadata_property.h"
#include "properties/tests/property_fixture.h"

namespace {

using props_test::ColourItems;
using props_test::FieldsOf;
using props_test::MakeCheckBox;
using props_test::MakeChoice;
using props_test::MakeLineEdit;
using props_test::MakeNumber;
using props_test::MakeTextEdit;

// The name matches no property under test, so a call that succeeds with this pair has looked at
// the value alone.
NameValuePair Pair(const std::string& value) { return {"ignored", value}; }

// GetNameValue into a pair whose value starts as "untouched".
struct Reported {
  // What GetNameValue returned; the pair can still be partly filled when this is false.
  bool ok;
  NameValuePair pair;
};
// The marker tells a value that was never written from one written as an empty string, which some
// kinds use as their placeholder.
Reported Report(const CMetadataProperty& property) {
  Reported r{false, {"", "untouched"}};
  r.ok = property.GetNameValue(&r.pair);
  return r;
}

// Also checks that WriteCurrentValue leaves the pair's name alone. EXPECT_EQ does not stop the
// test, so the value is returned even if that check fails.
std::string CurrentText(const CMetadataProperty& property) {
  NameValuePair pair{"kept", "before"};
  property.WriteCurrentValue(&pair);
  EXPECT_EQ("kept", pair.name);
  return pair.value;
}

TEST(PropertyDefaultsTest, ConstructorsSetTheDefaults) {
  const CPropertyCheckBox box;
  EXPECT_EQ("", box.GetName());
  EXPECT_EQ("", box.GetLabel());
  EXPECT_TRUE(box.GetFlag());
  EXPECT_FALSE(box.GetChecked());

  const CPropertyLineEdit edit;
  EXPECT_EQ(128, edit.GetMaxLength());
  EXPECT_EQ(1, edit.GetExtraA());
  EXPECT_EQ(0, edit.GetDigitsOnly());
  EXPECT_EQ(0, edit.GetExtraB());
  EXPECT_EQ("", edit.GetText());

  EXPECT_EQ(256, CPropTextEdit().GetMaxLength());
  EXPECT_TRUE(CPropertyComboBox().GetItems().empty());
  EXPECT_EQ("", CPropertyRadio().GetCurrentValue());

  const CPropertySlider slider;
  EXPECT_EQ(0, slider.GetValue());
  EXPECT_EQ(100, slider.GetMaximum());
  EXPECT_EQ(0, slider.GetMinimum());
  EXPECT_EQ(1, slider.GetStep());
  EXPECT_EQ(1, slider.GetExtra());

  const CPropServerPort port;  // starts with the spin box defaults
  EXPECT_EQ(0, port.GetValue());
  EXPECT_EQ(1000, port.GetMaximum());
  EXPECT_EQ(100, port.GetMinimum());
  EXPECT_EQ(1, port.GetStep());
}

TEST(PropertyKindTest, EachClassReportsItsCode) {
  PropertyList list = props_test::OneOfEach();
  // The last three entries are the server IP, host and port: they report the line edit and spin
  // box codes, having none of their own in this table.
  const int32_t expected[] = {kCheckBox, kLineEdit, kTextEdit, kComboBox,
                              kRadio,    kSlider,   kSpinBox,  kLineEdit,
                              kLineEdit, kSpinBox};
  // Has to be an ASSERT: the loop indexes both sequences by the list's size and would read past
  // the array if they differed.
  ASSERT_EQ(std::size(expected), list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(expected[i], list[i]->GetKind()) << list[i]->GetName();
  }
  // Pins the numbers behind two codes, so a reordering of the enumerators that moves either one
  // fails here.
  EXPECT_EQ(0, kCheckBox);
  EXPECT_EQ(6, kTextEdit);
}

TEST(CheckBoxTest, AcceptsExactlyTrueAndFalse) {
  const struct {
    const char* text;
    bool valid;
  } cases[] = {{"true", true},   {"false", true}, {"True", false},
               {"FALSE", false}, {"1", false},    {" true", false},
               {"true ", false}, {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A new unchecked box for each case keeps an accepted "true" from leaking into the next one.
    // Only "true" may leave it checked; a refused "True" must leave it false.
    auto box = MakeCheckBox("Box", false);
    EXPECT_EQ(c.valid, box->IsValid(Pair(c.text)));
    EXPECT_EQ(c.valid, box->SetNameValue(Pair(c.text)));
    EXPECT_EQ(c.valid && std::string(c.text) == "true", box->GetChecked());
  }
}

TEST(CheckBoxTest, RefusedTextKeepsTheValue) {
  auto box = MakeCheckBox("Box", true);
  EXPECT_FALSE(box->SetNameValue(Pair("False")));
  EXPECT_TRUE(box->GetChecked());
  EXPECT_TRUE(box->SetNameValue(Pair("false")));
  EXPECT_FALSE(box->GetChecked());
}

TEST(CheckBoxTest, ReportsTrueOrFalse) {
  auto box = MakeCheckBox("Box", true);
  Reported r = Report(*box);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ((NameValuePair{"Box", "true"}), r.pair);
  box->SetChecked(false);
  EXPECT_EQ("false", Report(*box).pair.value);
}

// The length limit is inclusive, and the digit rule applies for the setting 1 but not for 2, as
// "abc" passes with 2. Empty text passes both rules: with maximum 3 and digits 1, "" is valid
// while "12a" is not.
TEST(LineEditTest, LengthAndDigitRules) {
  const std::string long_text(1000, 'x');
  const struct {
    int32_t max_length;
    int32_t digits_only;
    std::string text;
    bool valid;
  } cases[] = {
      {3, 0, "abc", true},
      {3, 0, "abcd", false},
      {0, 0, "", true},
      {0, 0, "a", false},
      {-1, 0, long_text, true},  // read as unsigned: no limit
      {3, 1, "123", true},
      {3, 1, "12a", false},
      {3, 1, "-1", false},
      {3, 1, " 1", false},
      {3, 1, "", true},
      {3, 1, "1234", false},
      {128, 1, "0123456789", true},
      {128, 1, "\xB9", false},  // bytes above 127 are not digits
      {128, 1, "1\xD9", false},
      {3, 2, "abc", true},
      {3, 0, "a-b", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("max " + std::to_string(c.max_length) + " digits " +
                 std::to_string(c.digits_only) + " text " + c.text);
    // SetText stores "old" without checking it, even where the maximum is 0 or only digits are
    // allowed, so a refused SetNameValue can be seen to keep it.
    auto edit = MakeLineEdit("Edit", "old", c.max_length, c.digits_only);
    EXPECT_EQ(c.valid, edit->IsValid(Pair(c.text)));
    EXPECT_EQ(c.valid, edit->SetNameValue(Pair(c.text)));
    EXPECT_EQ(c.valid ? c.text : "old", edit->GetText());
  }
}

TEST(LineEditTest, ReportsTextOnlyWithinMaximumLength) {
  auto edit = MakeLineEdit("Edit", "abc", 3);
  Reported r = Report(*edit);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ((NameValuePair{"Edit", "abc"}), r.pair);

  // The setter bypasses the limit, which puts four characters under a maximum of 3. GetNameValue
  // then writes the name, leaves the value untouched and returns false, while WriteCurrentValue
  // still gives the full text.
  edit->SetText("abcd");
  r = Report(*edit);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ("Edit", r.pair.name);
  EXPECT_EQ("untouched", r.pair.value);
  EXPECT_EQ("abcd", CurrentText(*edit));
}

TEST(TextEditTest, StoresAnyLengthButReportsOnlyWithinMaximum) {
  // The maximum is the builder's 256, so the 1000 characters below are accepted on input and
  // refused only when reported.
  auto edit = MakeTextEdit("Text", "");
  const std::string long_text(1000, 'w');
  EXPECT_TRUE(edit->IsValid(Pair(long_text)));
  EXPECT_TRUE(edit->SetNameValue(Pair(long_text)));
  EXPECT_EQ(long_text, edit->GetText());

  Reported r = Report(*edit);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ("Text", r.pair.name);
  EXPECT_EQ("untouched", r.pair.value);
  EXPECT_EQ(long_text, CurrentText(*edit));

  // Raising the limit to exactly the text's length is enough, and the stored text was never cut.
  edit->SetMaxLength(1000);
  r = Report(*edit);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(long_text, r.pair.value);
}

// The two choice kinds, side by side, with what each does differently.
struct ChoiceKind {
  const char* name;
  // Returns the base type so that one function pointer type serves both kinds.
  std::unique_ptr<CPropertyChoice> (*make)();
  // The value GetNameValue writes, while returning false, when there are no items.
  const char* placeholder;
  // Whether SetCurrentValue falls back to the first item on an unknown value instead of keeping
  // the selection; it returns false either way.
  bool unknown_selects_first;
};

// MakeChoice returns a pointer to the concrete class, so its address would not fit
// ChoiceKind::make. This wrapper converts the result to the base pointer.
template <typename Choice>
std::unique_ptr<CPropertyChoice> MakeColours() {
  return MakeChoice<Choice>("Choice", ColourItems());
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ChoiceKind. Without it, failures would print the parameter as raw bytes.
void PrintTo(const ChoiceKind& kind, std::ostream* os) { *os << kind.name; }

class ChoiceTest : public testing::TestWithParam<ChoiceKind> {};

TEST_P(ChoiceTest, SetItemsSelectsTheFirstItem) {
  auto choice = GetParam().make();
  EXPECT_EQ(ColourItems(), choice->GetItems());
  EXPECT_EQ("r", choice->GetCurrentValue());
}

TEST_P(ChoiceTest, SetItemsWithDuplicateValuesChangesNothing) {
  auto choice = GetParam().make();
  // Moves off the first item, so that a refused SetItems which still reset the selection would be
  // noticed.
  ASSERT_TRUE(choice->SetCurrentValue("g"));
  EXPECT_FALSE(choice->SetItems({{"x", "X"}, {"y", "Y"}, {"x", "Other"}}));
  EXPECT_EQ(ColourItems(), choice->GetItems());
  EXPECT_EQ("g", choice->GetCurrentValue());
  // Equal texts are fine; only values must differ.
  EXPECT_TRUE(choice->SetItems({{"x", "Same"}, {"y", "Same"}}));
  EXPECT_EQ("x", choice->GetCurrentValue());
}

// With no items, the stored "b" survives but is hidden: GetCurrentValue returns an empty string,
// GetNameValue gives the placeholder and false, and only WriteCurrentValue still shows it.
TEST_P(ChoiceTest, EmptyItemsKeepTheCurrentValueUnreported) {
  auto choice = GetParam().make();
  ASSERT_TRUE(choice->SetCurrentValue("b"));
  EXPECT_TRUE(choice->SetItems({}));
  EXPECT_TRUE(choice->GetItems().empty());
  EXPECT_EQ("", choice->GetCurrentValue());
  EXPECT_EQ("b", CurrentText(*choice));

  Reported r = Report(*choice);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ((NameValuePair{"Choice", GetParam().placeholder}), r.pair);

  EXPECT_FALSE(choice->SetCurrentValue("b"));  // no items: nothing changes
  EXPECT_EQ("b", CurrentText(*choice));
  EXPECT_FALSE(choice->IsValid(Pair("b")));
  EXPECT_FALSE(choice->IsValid(Pair("")));
}

TEST_P(ChoiceTest, SetCurrentValueWithUnknownValue) {
  auto choice = GetParam().make();
  // Starts from the second item, because from "r" a fallback to the first item would look the same
  // as no change.
  EXPECT_TRUE(choice->SetCurrentValue("g"));
  EXPECT_EQ("g", choice->GetCurrentValue());
  EXPECT_FALSE(choice->SetCurrentValue("Green"));
  EXPECT_EQ(GetParam().unknown_selects_first ? "r" : "g",
            choice->GetCurrentValue());
}

TEST_P(ChoiceTest, ValidTextsAreItemValues) {
  const struct {
    const char* text;
    bool valid;
  } cases[] = {{"r", true},  {"g", true},   {"b", true}, {"Red", false},
               {"R", false}, {" r", false}, {"", false}, {"0", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto choice = GetParam().make();
    EXPECT_EQ(c.valid, choice->IsValid(Pair(c.text)));
    EXPECT_EQ(c.valid, choice->SetNameValue(Pair(c.text)));
    // A new choice has "r" selected, so a refused text ends at "r" for both kinds, whether they
    // keep the selection or fall back. The "0" case shows that the combo box placeholder is not
    // itself a valid value.
    EXPECT_EQ(c.valid ? c.text : "r", choice->GetCurrentValue());
  }
}

TEST_P(ChoiceTest, ReportsTheSelectedValue) {
  auto choice = GetParam().make();
  ASSERT_TRUE(choice->SetNameValue(Pair("b")));
  Reported r = Report(*choice);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ((NameValuePair{"Choice", "b"}), r.pair);
}

// The match is on the exact shown text: "Green" gives "g", while "green" and the value "g" find
// nothing. On failure the output string is not written.
TEST_P(ChoiceTest, LookupValueMapsShownTextToValue) {
  auto choice = GetParam().make();
  std::string value = "before";
  EXPECT_TRUE(choice->LookupValue(Pair("Green"), &value));
  EXPECT_EQ("g", value);

  value = "before";
  EXPECT_FALSE(choice->LookupValue(Pair("g"), &value));  // a value, no text
  EXPECT_FALSE(choice->LookupValue(Pair("green"), &value));
  EXPECT_EQ("before", value);

  ASSERT_TRUE(choice->SetItems({}));
  EXPECT_FALSE(choice->LookupValue(Pair("Green"), &value));
  EXPECT_EQ("before", value);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ChoiceTest,
    testing::Values(
        ChoiceKind{"ComboBox", MakeColours<CPropertyComboBox>, "0", true},
        ChoiceKind{"Radio", MakeColours<CPropertyRadio>, "", false}),
    [](const testing::TestParamInfo<ChoiceKind>& kind) {
      return std::string(kind.param.name);
    });

TEST(LookupValueTest, OtherKindsKnowNoShownTexts) {
  PropertyList list = props_test::OneOfEach();
  for (const auto& property : list) {
    // Choices are skipped because "Red" is one of their shown texts and would be found.
    if (dynamic_cast<const CPropertyChoice*>(property.get())) continue;
    std::string value = "before";
    EXPECT_FALSE(property->LookupValue(Pair("Red"), &value))
        << property->GetName();
    EXPECT_EQ("before", value);
  }
}

struct NumberCase {
  std::string text;
  bool valid;
  // Read only when the text is valid; refused cases carry a 0 that is not compared.
  int64_t stored;
};

void ExpectNumberCases(CPropertyNumber* number,
                       const std::vector<NumberCase>& cases) {
  for (const NumberCase& c : cases) {
    SCOPED_TRACE("text: \"" + c.text + "\"");
    // SetValue takes any number without a bounds check. No case expects -777, so finding it
    // afterwards means that nothing was stored.
    number->SetValue(-777);
    EXPECT_EQ(c.valid, number->IsValid(Pair(c.text)));
    EXPECT_EQ(c.valid, number->SetNameValue(Pair(c.text)));
    EXPECT_EQ(c.valid ? c.stored : -777, number->GetValue());
  }
}

// Text without leading digits reads as 0, which is valid here only because 0 lies within 0 to 100.
// "4294967296" guards against wrapping: cut to 32 bits it would become 0 and pass, but it
// saturates to 2147483647 and is refused.
TEST(SliderTest, ReadsLikeAtoiWithinBounds) {
  auto slider = MakeNumber<CPropertySlider>("Slider", 0, 0, 100);
  ExpectNumberCases(slider.get(), {
                                      {"", true, 0},
                                      {"abc", true, 0},
                                      {"42abc", true, 42},
                                      {" 7", true, 7},
                                      {"+9", true, 9},
                                      {"-0", true, 0},
                                      {"100", true, 100},
                                      {"101", false, 0},
                                      {"-1", false, 0},
                                      {"- 1", true, 0},
                                      {"4294967296", false, 0},
                                  });
}

TEST(SliderTest, NumbersBeyondThirtyTwoBitsSaturate) {
  // Bounds of about 1.1 trillion either way let 99999999999 through, so the stored 2147483647
  // comes from the reading and not from the bounds.
  auto slider = MakeNumber<CPropertySlider>("Slider", 0, -(int64_t{1} << 40),
                                            int64_t{1} << 40);
  ExpectNumberCases(slider.get(), {
                                      {"99999999999", true, 2147483647},
                                      {"-99999999999", true, -2147483648LL},
                                      {"2147483647", true, 2147483647},
                                  });
}

// Unlike the slider, text with no number at its start is refused instead of reading as 0. Leading
// spaces, a plus sign and trailing letters are still accepted, so "500abc" stores 500. Both bounds
// are inclusive.
TEST(SpinBoxTest, ReadsLikeStreamExtractionWithinBounds) {
  auto spin = MakeNumber<CPropertySpinBox>("Spin", 0, 100, 1000);
  ExpectNumberCases(spin.get(), {
                                    {"", false, 0},
                                    {"abc", false, 0},
                                    {" ", false, 0},
                                    {"99", false, 0},
                                    {"1001", false, 0},
                                    {"100", true, 100},
                                    {"1000", true, 1000},
                                    {"500", true, 500},
                                    {" 500", true, 500},
                                    {"500abc", true, 500},
                                    {"+500", true, 500},
                                    {"- 500", false, 0},
                                });
}

TEST(SpinBoxTest, RejectsNumbersBeyondThirtyTwoBitsWhateverTheBounds) {
  // 2147483648 lies well inside these bounds, so its refusal shows that the text is read as a
  // 32-bit number. The slider would clamp the same text.
  auto spin = MakeNumber<CPropertySpinBox>("Spin", 0, -(int64_t{1} << 40),
                                           int64_t{1} << 40);
  ExpectNumberCases(spin.get(), {
                                    {"2147483647", true, 2147483647},
                                    {"-2147483648", true, -2147483648LL},
                                    {"2147483648", false, 0},
                                    {"-2147483649", false, 0},
                                    {"99999999999", false, 0},
                                });
}

TEST(NumberTest, ReportsDecimalWithinBoundsElsePlaceholder) {
  auto slider = MakeNumber<CPropertySlider>("Slider", 150, 0, 100);
  Reported r = Report(*slider);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ((NameValuePair{"Slider", "0"}), r.pair);
  // The stored 150 is unchanged; only the report replaces it with "0" because it is above the
  // maximum of 100.
  EXPECT_EQ("150", CurrentText(*slider));

  slider->SetMinimum(-10);
  slider->SetValue(-5);
  r = Report(*slider);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ("-5", r.pair.value);

  // A fresh spin box holds 0 under a minimum of 100, so it cannot report its own default. The
  // placeholder equals the stored value here, and only the false result tells them apart.
  const CPropertySpinBox fresh;
  r = Report(fresh);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ("0", r.pair.value);

  // Reporting is not held to 32 bits as reading is: 2 to the power 40, set directly, comes out in
  // full.
  auto wide = MakeNumber<CPropertySpinBox>("Spin", int64_t{1} << 40, 0,
                                           int64_t{1} << 41);
  r = Report(*wide);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ("1099511627776", r.pair.value);
}

TEST(WriteCurrentValueTest, WritesEachKindsValueUnchecked) {
  PropertyList list = props_test::OneOfEach();
  const char* expected[] = {"true", "42",  "some words", "g",       "b",
                            "-5",   "250", "10.0.0.1",   "example", "7000"};
  ASSERT_EQ(std::size(expected), list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(expected[i], CurrentText(*list[i])) << list[i]->GetName();
  }
}

TEST(CloneTest, CopiesEveryFieldAsTheKindThatProvidesClone) {
  PropertyList list = props_test::OneOfEach();
  // The last three expected types are base classes: copies of the server IP and host are plain
  // line edits, and a copied port is a plain spin box.
  const std::type_info* expected[] = {
      &typeid(CPropertyCheckBox), &typeid(CPropertyLineEdit),
      &typeid(CPropTextEdit),     &typeid(CPropertyComboBox),
      &typeid(CPropertyRadio),    &typeid(CPropertySlider),
      &typeid(CPropertySpinBox),  &typeid(CPropertyLineEdit),
      &typeid(CPropertyLineEdit), &typeid(CPropertySpinBox)};
  ASSERT_EQ(std::size(expected), list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    const CMetadataProperty& original = *list[i];
    SCOPED_TRACE(original.GetName());
    std::unique_ptr<CMetadataProperty> copy = original.Clone();
    ASSERT_NE(nullptr, copy);
    // typeid on a reference to a polymorphic object gives its dynamic type, which is what the
    // table lists.
    const CMetadataProperty& copied = *copy;
    EXPECT_EQ(*expected[i], typeid(copied));
    EXPECT_EQ(original.GetKind(), copy->GetKind());
    EXPECT_EQ(FieldsOf(original), FieldsOf(*copy));

    // Renaming the copy must not reach the original, which shows that the two share no name.
    copy->SetName("changed");
    EXPECT_NE("changed", original.GetName());
  }
}

TEST(CloneTest, ServerClassCopiesLoseTheStricterRule) {
  // The limits are wide enough that the base rules accept both texts: 14 characters under a
  // maximum of 253, and 70000 under 100000. Any refusal must then come from the server class's own
  // rule, which the clone no longer has.
  auto ip = MakeLineEdit<CPropServerIP>("Ip", "10.0.0.1", 253);
  auto port = MakeNumber<CPropServerPort>("Port", 7000, 1, 100000);
  EXPECT_FALSE(ip->IsValid(Pair("not.an.address")));
  EXPECT_TRUE(ip->Clone()->IsValid(Pair("not.an.address")));
  EXPECT_FALSE(port->IsValid(Pair("70000")));
  EXPECT_TRUE(port->Clone()->IsValid(Pair("70000")));
}

}  // namespace
