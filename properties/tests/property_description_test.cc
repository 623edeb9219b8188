/*
 * Checks the records built for the host, one property at a time and as whole arrays. Described
 * holds a single record and frees it on destruction, while the array tests call the Free functions
 * themselves. OddProperty supplies kinds and classes that the describer cannot match. Numbers are
 * read from the records through ByValue, and texts mostly through ReadTextField.
 */
#include "properties/property_description.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "properties/tests/property_fixture.h"
#include "properties/text_field.h"

namespace {

using props_test::ByValue;
using props_test::ColourItems;
using props_test::MakeChoice;
using props_test::MakeLineEdit;
using props_test::MakeNumber;
using props_test::MakeTextEdit;

// Describes into a record and frees it when the test ends.
class Described {
 public:
  // A new[] array of one rather than a plain member, because FreePropertyDescriptions ends with
  // delete[].
  explicit Described(const CMetadataProperty& property)
      : records_(new PropertyDescriptionRecord[1]()) {
    ok_ = DescribeProperty(&records_[0], property);
  }
  ~Described() { FreePropertyDescriptions(records_, 1); }
  // A copy would share the array and free it twice.
  Described(const Described&) = delete;
  Described& operator=(const Described&) = delete;

  bool ok() const { return ok_; }
  const PropertyDescriptionRecord& record() const { return records_[0]; }
  // The cast is unchecked: the caller names the type that belongs to the record's kind and makes
  // sure that details were attached.
  template <typename Details>
  const Details& details() const {
    return *static_cast<const Details*>(records_[0].details);
  }

 private:
  PropertyDescriptionRecord* records_;
  bool ok_;
};

// A property of its own kind code, for kinds the describer does not know or
// classes that do not match their code.
class OddProperty : public CMetadataProperty {
 public:
  explicit OddProperty(int32_t kind) : kind_(kind) {}
  int32_t GetKind() const override { return kind_; }
  // The value methods are stubs, since describing asks a property of this class only for its name,
  // label, flag and kind.
  bool GetNameValue(NameValuePair*) const override { return false; }
  bool SetNameValue(const NameValuePair&) override { return false; }
  bool IsValid(const NameValuePair&) const override { return false; }
  std::unique_ptr<CMetadataProperty> Clone() const override {
    return std::make_unique<OddProperty>(kind_);
  }
  void WriteCurrentValue(NameValuePair*) const override {}

 private:
  int32_t kind_;
};

// Looks at the raw bytes behind a text, which ReadTextField does not report, so leftovers after
// the terminator would show.
bool AllNulFrom(const char* field, size_t from, size_t size) {
  for (size_t i = from; i < size; ++i) {
    if (field[i] != '\0') return false;
  }
  return true;
}

TEST(DescribePropertyTest, NameLabelFlagAndKind) {
  auto box = props_test::MakeCheckBox("Box", true);
  box->SetLabel("Shown");
  Described d(*box);
  EXPECT_TRUE(d.ok());
  EXPECT_EQ("Box", ReadTextField(d.record().name));
  EXPECT_EQ("Shown", ReadTextField(d.record().label));
  // "Shown" takes bytes 0 to 4, so the rest of the field from index 5 must be NUL.
  EXPECT_TRUE(AllNulFrom(d.record().label, 5, sizeof(d.record().label)));
  EXPECT_EQ(1, ByValue(d.record().flag));
  EXPECT_EQ(kCheckBox, ByValue(d.record().kind));
  EXPECT_EQ(1, ByValue(d.details<CheckBoxDetails>().checked));

  box->SetFlag(false);
  box->SetChecked(false);
  // The first record is a snapshot taken before the flag and the check mark were cleared, so a
  // second one is needed to see the change.
  Described off(*box);
  EXPECT_EQ(0, ByValue(off.record().flag));
  EXPECT_EQ(0, ByValue(off.details<CheckBoxDetails>().checked));
}

TEST(DescribePropertyTest, LongNameAndLabelAreCut) {
  auto box = props_test::MakeCheckBox(std::string(70, 'n'), false);
  box->SetLabel(std::string(100, 'l'));
  Described d(*box);
  EXPECT_EQ(std::string(64, 'n'), ReadTextField(d.record().name));
  EXPECT_EQ(std::string(64, 'l'), ReadTextField(d.record().label));
  // With 64 bytes kept at indexes 0 to 63, the terminator falls on index 64.
  EXPECT_EQ('\0', d.record().label[64]);
}

// The server host and IP classes go through the line edit cast as derived classes, so they share
// its kind and its detail record.
TEST(DescribePropertyTest, LineEditAndServerAddressesAsLineEdit) {
  auto edit = MakeLineEdit("Edit", "0", 128, 1);
  edit->SetExtraA(5);
  edit->SetExtraB(6);
  auto host =
      MakeLineEdit<CPropServerHost>("ModelLPRServerIP", "127.0.0.1", 253, 0);
  // The text of 300 bytes exceeds the maximum of 20, which GetNameValue would refuse. Describing
  // reads GetText instead, so the text is reported and only the field size cuts it, to 256.
  auto ip = MakeLineEdit<CPropServerIP>("Ip", std::string(300, '9'), 20, 0);
  const struct {
    // Borrowed from the owners above, which outlive the table.
    const CPropertyLineEdit* property;
    int32_t max_length, extra_a, digits_only, extra_b;
    std::string text;
  } cases[] = {
      {edit.get(), 128, 5, 1, 6, "0"},
      {host.get(), 253, 1, 0, 0, "127.0.0.1"},
      {ip.get(), 20, 1, 0, 0, std::string(256, '9')},  // described all same
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.property->GetName());
    Described d(*c.property);
    EXPECT_TRUE(d.ok());
    EXPECT_EQ(kLineEdit, ByValue(d.record().kind));
    const auto& details = d.details<LineEditDetails>();
    EXPECT_EQ(c.max_length, ByValue(details.maxLength));
    EXPECT_EQ(c.extra_a, ByValue(details.extraA));
    EXPECT_EQ(c.digits_only, ByValue(details.digitsOnly));
    EXPECT_EQ(c.extra_b, ByValue(details.extraB));
    EXPECT_EQ(c.text, ReadTextField(details.text));
    // Checked for the short texts as well: there it is padding, and for the 300-byte text it is
    // the terminator.
    EXPECT_EQ('\0', details.text[256]);
  }
}

TEST(DescribePropertyTest, TextEditTextCutTo256AndNulEnded) {
  std::string text(300, 'a');
  // Marks both sides of the cut: the Z at index 255 is the last byte kept and the Y at 256 the
  // first one dropped, so a limit off by one in either direction fails.
  text[255] = 'Z';
  text[256] = 'Y';
  // The property is a temporary that dies at the end of this statement; the checks below still
  // work because the record holds copies.
  Described d(*MakeTextEdit("Text", text, 256));
  EXPECT_EQ(kTextEdit, ByValue(d.record().kind));
  const auto& details = d.details<TextEditDetails>();
  EXPECT_EQ(256, ByValue(details.maxLength));
  EXPECT_EQ(0, std::memcmp(details.text, text.data(), 256));
  EXPECT_EQ('\0', details.text[256]);
}

TEST(DescribePropertyTest, ChoiceItemsInOrderWithCutTexts) {
  auto combo = MakeChoice<CPropertyComboBox>(
      "Combo",
      {{"a", "First"}, {std::string(100, 'v'), std::string(300, 't')}});
  // The selection compares whole values, so the 100-byte value is found although its item record
  // will hold only 64 bytes of it.
  ASSERT_TRUE(combo->SetCurrentValue(std::string(100, 'v')));
  auto radio = MakeChoice<CPropertyRadio>("Radio", ColourItems());
  // Both elements are cast to the base pointer because a braced list in a range-for needs one
  // common type.
  for (const CPropertyChoice* choice :
       {static_cast<const CPropertyChoice*>(combo.get()),
        static_cast<const CPropertyChoice*>(radio.get())}) {
    SCOPED_TRACE(choice->GetName());
    Described d(*choice);
    EXPECT_TRUE(d.ok());
    EXPECT_EQ(choice->GetKind(), ByValue(d.record().kind));
    const auto& details = d.details<ChoiceDetails>();
    const std::vector<ChoiceItem> items = choice->GetItems();
    // Stops the test on a mismatch, as the loop below indexes the record's array by the property's
    // own item count.
    ASSERT_EQ(static_cast<int32_t>(items.size()), ByValue(details.itemCount));
    ASSERT_NE(nullptr, ByValue(details.items));
    for (size_t j = 0; j < items.size(); ++j) {
      EXPECT_EQ(items[j].text.substr(0, 256),
                ReadTextField(details.items[j].text));
      // Item values are cut at 64 bytes and item texts at 256, so the long second item exercises
      // both limits.
      EXPECT_EQ(items[j].value.substr(0, 64),
                ReadTextField(details.items[j].value));
    }
    // The current value has room for 256 bytes, so the 100-byte value is whole here but cut in its
    // item record; comparing those two fields would not find the selected item.
    EXPECT_EQ(choice->GetCurrentValue().substr(0, 256),
              ReadTextField(details.currentValue));
  }
}

TEST(DescribePropertyTest, ChoiceWithoutItemsOrWithUnknownCurrentValue) {
  auto combo = MakeChoice<CPropertyComboBox>("Combo", ColourItems());
  ASSERT_TRUE(combo->SetItems({}));  // keeps "r", no longer an item
  Described d(*combo);
  const auto& details = d.details<ChoiceDetails>();
  EXPECT_EQ(0, ByValue(details.itemCount));
  EXPECT_NE(nullptr, ByValue(details.items));  // an empty array
  // GetCurrentValue reports a value only when an item has it, so the kept "r" shows up as empty
  // text.
  EXPECT_EQ("", ReadTextField(details.currentValue));
}

TEST(DescribePropertyTest, NumbersAndServerPortAsSpinBox) {
  // Value, bounds, step and extra all differ, so two fields swapped in the copy would be noticed.
  auto slider = MakeNumber<CPropertySlider>("Slider", -5, -10, 10);
  slider->SetStep(2);
  slider->SetExtra(3);
  Described s(*slider);
  EXPECT_EQ(kSlider, ByValue(s.record().kind));
  const auto& sd = s.details<SliderDetails>();
  EXPECT_EQ(-5, ByValue(sd.value));
  EXPECT_EQ(10, ByValue(sd.maximum));
  EXPECT_EQ(-10, ByValue(sd.minimum));
  EXPECT_EQ(2, ByValue(sd.step));
  EXPECT_EQ(3, ByValue(sd.extra));

  // The port class passes the cast to CPropertySpinBox, so it is described with that record and
  // kind.
  auto port = MakeNumber<CPropServerPort>("ModelLPRServerPort", 7000, 1, 65535);
  Described p(*port);
  EXPECT_EQ(kSpinBox, ByValue(p.record().kind));
  const auto& pd = p.details<SpinBoxDetails>();
  EXPECT_EQ(7000, ByValue(pd.value));
  EXPECT_EQ(65535, ByValue(pd.maximum));
  EXPECT_EQ(1, ByValue(pd.minimum));
  EXPECT_EQ(1, ByValue(pd.step));
}

// Also runs the default branch of FreeDetails when the record is released, with no details to
// delete.
TEST(DescribePropertyTest, UnknownKindGetsNoDetails) {
  const OddProperty odd(9);
  Described d(odd);
  EXPECT_FALSE(d.ok());
  EXPECT_EQ(9, ByValue(d.record().kind));
  EXPECT_EQ(nullptr, ByValue(d.record().details));
}

TEST(DescribePropertyTest, ClassNotMatchingItsKindGetsZeroedDetails) {
  // Relies on the kind codes being consecutive from kCheckBox to kTextEdit.
  for (int32_t kind = kCheckBox; kind <= kTextEdit; ++kind) {
    SCOPED_TRACE(kind);
    const OddProperty odd(kind);
    Described d(odd);
    EXPECT_FALSE(d.ok());
    EXPECT_EQ(kind, ByValue(d.record().kind));
    // Fatal on failure, because the checks below dereference the details.
    ASSERT_NE(nullptr, ByValue(d.record().details));
    if (kind == kSpinBox) {
      EXPECT_EQ(0, ByValue(d.details<SpinBoxDetails>().maximum));
    }
    // The choice kinds own an item array even here; Described frees it together with the zeroed
    // details.
    if (kind == kComboBox || kind == kRadio) {
      EXPECT_EQ(0, ByValue(d.details<ChoiceDetails>().itemCount));
    }
  }
}

TEST(DescribePropertiesTest, OneRecordPerPropertyInOrder) {
  const PropertyList list = props_test::OneOfEach();
  // Starts at a number no call would store, so a count left unwritten is noticed.
  int32_t count = -1;
  PropertyDescriptionRecord* records = DescribeProperties(list, &count);
  // Must hold before the loop, which uses the count to index both the list and the records.
  ASSERT_EQ(static_cast<int32_t>(list.size()), count);
  for (int32_t i = 0; i < count; ++i) {
    EXPECT_EQ(list[i]->GetName(), ReadTextField(records[i].name));
    EXPECT_EQ(list[i]->GetKind(), ByValue(records[i].kind));
    EXPECT_NE(nullptr, ByValue(records[i].details));
  }
  FreePropertyDescriptions(records, count);
}

TEST(DescribePropertiesTest, EmptyListGivesAnEmptyArray) {
  int32_t count = -1;
  PropertyDescriptionRecord* records = DescribeProperties({}, &count);
  EXPECT_EQ(0, count);
  EXPECT_NE(nullptr, records);
  // With a count of 0 no record is visited, but the empty array itself still has to be released.
  FreePropertyDescriptions(records, 0);
  FreePropertyDescriptions(nullptr, 3);  // nothing to free
}

TEST(DescribeChannelTypesTest, OneRecordPerTypeInKeyOrder) {
  ChannelTypePropertyMap map;
  // ID_B goes in before ID_A, so the order found below comes from the map's keys and not from
  // insertion.
  map["ID_B"].push_back(MakeLineEdit("VedUriEditGlobalID", "0", 128, 1));
  map["ID_B"].back()->SetLabel("Channel");
  map["ID_A"].push_back(MakeTextEdit("Note", "n"));
  map["ID_A"].push_back(MakeChoice<CPropertyRadio>("Colour", ColourItems()));
  // Indexing alone creates the entry, which gives a channel type without properties.
  map["ID_EMPTY"];

  int32_t count = -1;
  ChannelTypeDescriptionRecord* records = DescribeChannelTypes(map, &count);
  ASSERT_EQ(3, count);
  EXPECT_EQ("ID_A", ReadTextField(records[0].id));
  EXPECT_EQ("ID_B", ReadTextField(records[1].id));
  EXPECT_EQ("ID_EMPTY", ReadTextField(records[2].id));

  // Within a type the properties keep the order in which they were added: the note first, then the
  // radio.
  ASSERT_EQ(2, ByValue(records[0].descriptionCount));
  EXPECT_EQ("Note", ReadTextField(records[0].descriptions[0].name));
  EXPECT_EQ(kRadio, ByValue(records[0].descriptions[1].kind));

  ASSERT_EQ(1, ByValue(records[1].descriptionCount));
  const PropertyDescriptionRecord& channel = records[1].descriptions[0];
  EXPECT_EQ("VedUriEditGlobalID", ReadTextField(channel.name));
  EXPECT_EQ("Channel", ReadTextField(channel.label));
  EXPECT_EQ(kLineEdit, ByValue(channel.kind));
  const auto* details = static_cast<const LineEditDetails*>(channel.details);
  EXPECT_EQ("0", ReadTextField(details->text));
  EXPECT_EQ(1, ByValue(details->digitsOnly));
  EXPECT_EQ(128, ByValue(details->maxLength));

  EXPECT_EQ(0, ByValue(records[2].descriptionCount));
  // A type without properties still gets its own empty array, which is distinct from a null
  // pointer and is freed like the others.
  EXPECT_NE(nullptr, ByValue(records[2].descriptions));
  // Releases each type's descriptions along with the outer array, so the nested arrays must not be
  // freed separately.
  FreeChannelTypeDescriptions(records, count);
}

TEST(DescribeChannelTypesTest, EmptyMapGivesAnEmptyArray) {
  int32_t count = -1;
  ChannelTypeDescriptionRecord* records =
      DescribeChannelTypes(ChannelTypePropertyMap(), &count);
  EXPECT_EQ(0, count);
  EXPECT_NE(nullptr, records);
  FreeChannelTypeDescriptions(records, 0);
  FreeChannelTypeDescriptions(nullptr, 2);
}

}  // namespace
