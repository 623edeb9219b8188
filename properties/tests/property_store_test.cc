/*
 * Checks the store functions over small property lists: validation changes nothing, repair
 * rewrites refused pairs in place, and defaults are added to the caller's vector. Several cases
 * start from ChannelTemplates, whose current values are "0", "r" and "7000", so these are the
 * values that a repair or a default yields. The last case looks properties up by name and class
 * with FindTyped.
 */
#include "properties/property_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "properties/tests/property_fixture.h"

namespace {

using props_test::ColourItems;
using props_test::MakeChoice;
using props_test::MakeLineEdit;
using props_test::MakeNumber;
using props_test::MakeTextEdit;

using Pairs = std::vector<NameValuePair>;

// A channel type's templates: a digits-only id, a colour choice, a port.
PropertyList ChannelTemplates() {
  PropertyList list;
  list.push_back(MakeLineEdit("GlobalID", "0", 128, 1));
  // MakeChoice leaves the first item selected, which is why the cases below expect "r" as the
  // current colour.
  list.push_back(MakeChoice<CPropertyComboBox>("Colour", ColourItems()));
  list.push_back(MakeNumber<CPropServerPort>("Port", 7000, 1, 65535));
  return list;
}

// The fourth case puts the bad pair after a good one, so a check that stopped at the first
// accepted pair would be caught.
TEST(ValidatePairsTest, AndOfEveryMatchingProperty) {
  const PropertyList list = ChannelTemplates();
  const struct {
    Pairs pairs;
    bool valid;
  } cases[] = {
      {{}, true},
      {{{"GlobalID", "12"}, {"Colour", "b"}, {"Port", "80"}}, true},
      {{{"Port", "0"}}, false},
      {{{"Port", "80"}, {"GlobalID", "1a"}}, false},
      {{{"Colour", "Blue"}}, false},  // shown texts are not values
      {{{"Unknown", "anything"}}, true},
      {{{"port", "0"}}, true},  // names are case-sensitive
  };
  for (const auto& c : cases) {
    Pairs copy = c.pairs;
    EXPECT_EQ(c.valid, ValidatePairs(list, copy));
    EXPECT_EQ(c.pairs, copy);
  }
  NameValuePair port;
  list[2]->GetNameValue(&port);
  EXPECT_EQ("7000", port.value);  // nothing stored
}

// One refusal among properties of the same name refuses the pair: "abc" suits the text edit but
// not the digits-only line edit.
TEST(ValidatePairsTest, EveryPropertyOfTheNameIsAsked) {
  PropertyList list;
  list.push_back(MakeTextEdit("Twice", ""));          // accepts all
  list.push_back(MakeLineEdit("Twice", "", 128, 1));  // digits only
  EXPECT_TRUE(ValidatePairs(list, {{"Twice", "123"}}));
  EXPECT_FALSE(ValidatePairs(list, {{"Twice", "abc"}}));
}

TEST(RepairPairsTest, InvalidValuesGetTheTypeDefault) {
  const PropertyList list = ChannelTemplates();
  // Each value breaks its own property's rule: "1a" holds a letter, 0 is below the minimum of 1,
  // and "purple" is neither a value nor a shown text.
  Pairs pairs = {{"GlobalID", "1a"}, {"Port", "0"}, {"Colour", "purple"}};
  EXPECT_FALSE(RepairPairs(list, &pairs));
  const Pairs expected = {{"GlobalID", "0"}, {"Port", "7000"}, {"Colour", "r"}};
  EXPECT_EQ(expected, pairs);
}

TEST(RepairPairsTest, ChoiceGivenByItsShownText) {
  const PropertyList list = ChannelTemplates();
  Pairs pairs = {{"Colour", "Green"}};
  EXPECT_TRUE(RepairPairs(list, &pairs));
  EXPECT_EQ((Pairs{{"Colour", "g"}}), pairs);
}

// "None" is the shown text of an item whose value is empty. That does not count as a repair by
// shown text, so the pair falls back to the current "auto" and the result is false.
TEST(RepairPairsTest, ShownTextOfAnEmptyValueIsNoRepair) {
  PropertyList list;
  auto radio =
      MakeChoice<CPropertyRadio>("Mode", {{"auto", "Auto"}, {"", "None"}});
  list.push_back(std::move(radio));
  Pairs pairs = {{"Mode", "None"}};
  EXPECT_FALSE(RepairPairs(list, &pairs));
  EXPECT_EQ((Pairs{{"Mode", "auto"}}), pairs);
}

TEST(RepairPairsTest, ValidAndUnknownPairsStayAsTheyAre) {
  const PropertyList list = ChannelTemplates();
  // "80x" is valid through its leading 80, and a valid pair keeps its text as given instead of
  // being rewritten to "80".
  Pairs pairs = {{"Extra", "kept 1a"}, {"GlobalID", "17"}, {"Port", "80x"}};
  const Pairs before = pairs;
  EXPECT_TRUE(RepairPairs(list, &pairs));
  EXPECT_EQ(before, pairs);
}

TEST(RepairPairsTest, RepairsAfterAnEarlierFailure) {
  const PropertyList list = ChannelTemplates();
  // The failing port comes first, so repair has to carry on past it: "17" is kept and the later
  // "x" is still reset.
  Pairs pairs = {{"Port", "0"}, {"GlobalID", "17"}, {"GlobalID", "x"}};
  EXPECT_FALSE(RepairPairs(list, &pairs));
  const Pairs expected = {
      {"Port", "7000"}, {"GlobalID", "17"}, {"GlobalID", "0"}};
  EXPECT_EQ(expected, pairs);
}

TEST(CollectDefaultsTest, OnePairPerPropertyInOrder) {
  const PropertyList list = ChannelTemplates();
  Pairs out = {{"Existing", "1"}};
  CollectDefaults(list, &out);
  const Pairs expected = {
      {"Existing", "1"}, {"GlobalID", "0"}, {"Colour", "r"}, {"Port", "7000"}};
  EXPECT_EQ(expected, out);
}

TEST(CollectDefaultsTest, UnreportableValuesGiveThePlaceholderOrEmpty) {
  PropertyList list;
  // Each value breaks a limit: 4 bytes against 3, 300 bytes against the default 256, and 5 against
  // a minimum of 100.
  list.push_back(MakeLineEdit("TooLong", "abcd", 3));
  list.push_back(MakeTextEdit("TooLongText", std::string(300, 't')));
  list.push_back(MakeNumber<CPropertySpinBox>("Below", 5, 100, 1000));
  auto combo = MakeChoice<CPropertyComboBox>("Combo", ColourItems());
  // Emptying the items keeps the current value "r", which is then no longer among them, so the
  // combo box reports its placeholder "0".
  combo->SetItems({});
  list.push_back(std::move(combo));
  auto radio = MakeChoice<CPropertyRadio>("Radio", ColourItems());
  radio->SetItems({});
  list.push_back(std::move(radio));

  Pairs out;
  CollectDefaults(list, &out);
  const Pairs expected = {{"TooLong", ""},
                          {"TooLongText", ""},
                          {"Below", "0"},
                          {"Combo", "0"},
                          {"Radio", ""}};
  EXPECT_EQ(expected, out);
}

TEST(CollectDefaultsTest, EmptyListGivesNothing) {
  Pairs out;
  CollectDefaults(PropertyList(), &out);
  EXPECT_TRUE(out.empty());
}

// A model finds its settings again by name and class.
TEST(FindTypedTest, TheNamedPropertyOnlyAsItsOwnClass) {
  PropertyList list;
  list.push_back(MakeLineEdit<CPropServerHost>("Host", "lpr.local"));
  list.push_back(MakeNumber<CPropertySpinBox>("Port", 7000, 1, 65535));

  const CPropServerHost* host = nullptr;
  EXPECT_TRUE(FindTyped(list, "Host", &host));
  ASSERT_NE(nullptr, host);
  EXPECT_EQ("lpr.local", host->GetText());

  const CPropServerPort* port = nullptr;
  EXPECT_FALSE(FindTyped(list, "Port", &port));  // a plain spin box
  EXPECT_EQ(nullptr, port);
  const CPropertyLineEdit* edit = nullptr;
  EXPECT_TRUE(FindTyped(list, "Host", &edit));  // a kind the class refines
  EXPECT_EQ(host, edit);
  // host still points at the property from the first lookup. FindTyped clears it before searching,
  // so a name without a match gives true and null, not the earlier pointer.
  EXPECT_TRUE(FindTyped(list, "host", &host));  // names match byte for byte
  EXPECT_EQ(nullptr, host);
}

}  // namespace
