// What the combo box and the radio share: an ordered list of items with
// distinct values and the selected value. The two differ only in the
// placeholder a failed GetNameValue leaves and in what SetCurrentValue does
// with an unknown value, so both live here with their base. Owned by a
// property list; callers hold the model's lock.
#ifndef PROPERTIES_PROPERTY_CHOICE_H_
#define PROPERTIES_PROPERTY_CHOICE_H_

#include <string>
#include <vector>

#include "properties/metadata_property.h"

class CPropertyChoice : public CMetadataProperty {
 public:
  ~CPropertyChoice() override;
  // False, with the placeholder in the pair, when the current value is not
  // among the items.
  bool GetNameValue(NameValuePair* pair) const override;
  bool SetNameValue(const NameValuePair& pair) override;
  // Valid: the value of some item; nothing is valid without items.
  bool IsValid(const NameValuePair& pair) const override;
  // The value of the first item whose shown text is the pair's value.
  bool LookupValue(const NameValuePair& pair,
                   std::string* value) const override;
  // The current value, whether or not it is among the items.
  void WriteCurrentValue(NameValuePair* pair) const override;

  std::vector<ChoiceItem> GetItems() const { return items_; }
  // Refuses a list with two equal values; otherwise replaces the items and
  // selects the first one (an empty list keeps the current value).
  bool SetItems(const std::vector<ChoiceItem>& items);
  // The current value when it is among the items, else the empty text.
  std::string GetCurrentValue() const;
  // Selects an item's value. A value not among the items gives false, and
  // the kind decides whether the first item is selected; without items
  // nothing changes.
  bool SetCurrentValue(const std::string& value);

 protected:
  enum class UnknownValue { kSelectFirstItem, kKeepCurrent };

  CPropertyChoice(const char* placeholder, UnknownValue on_unknown)
      : placeholder_(placeholder), on_unknown_(on_unknown) {}
  CPropertyChoice(const CPropertyChoice&) = default;

 private:
  bool HasItemValue(const std::string& value) const;

  std::string placeholder_;
  UnknownValue on_unknown_;
  std::vector<ChoiceItem> items_;
  std::string current_value_;
};

// A drop-down choice: a failed GetNameValue reports "0", and an unknown value
// given to SetCurrentValue selects the first item. Owned by a property list;
// callers hold the model's lock.
class CPropertyComboBox : public CPropertyChoice {
 public:
  CPropertyComboBox() : CPropertyChoice("0", UnknownValue::kSelectFirstItem) {}

  ~CPropertyComboBox() override;
  int32_t GetKind() const override;
  std::unique_ptr<CMetadataProperty> Clone() const override;

 protected:
  CPropertyComboBox(const CPropertyComboBox&) = default;
};

// A group of radio buttons: a failed GetNameValue reports the empty text, and
// an unknown value given to SetCurrentValue keeps the current one. Owned by a
// property list; callers hold the model's lock.
class CPropertyRadio : public CPropertyChoice {
 public:
  CPropertyRadio() : CPropertyChoice("", UnknownValue::kKeepCurrent) {}

  ~CPropertyRadio() override;
  int32_t GetKind() const override;
  std::unique_ptr<CMetadataProperty> Clone() const override;

 protected:
  CPropertyRadio(const CPropertyRadio&) = default;
};

#endif  // PROPERTIES_PROPERTY_CHOICE_H_
