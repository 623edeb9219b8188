#include "properties/property_choice.h"

CPropertyChoice::~CPropertyChoice() = default;

bool CPropertyChoice::GetNameValue(NameValuePair* pair) const {
  pair->name = GetName();
  // Written first, so a failing call still leaves the placeholder in the pair.
  pair->value = placeholder_;
  if (!HasItemValue(current_value_)) return false;
  pair->value = current_value_;
  return true;
}

bool CPropertyChoice::SetNameValue(const NameValuePair& pair) {
  if (!IsValid(pair)) return false;
  current_value_ = pair.value;
  return true;
}

bool CPropertyChoice::IsValid(const NameValuePair& pair) const {
  return HasItemValue(pair.value);
}

bool CPropertyChoice::LookupValue(const NameValuePair& pair,
                                  std::string* value) const {
  for (const ChoiceItem& item : items_) {
    // Texts may repeat, as SetItems compares only values; the first match wins.
    if (item.text == pair.value) {
      *value = item.value;
      return true;
    }
  }
  return false;
}

void CPropertyChoice::WriteCurrentValue(NameValuePair* pair) const {
  pair->value = current_value_;
}

bool CPropertyChoice::SetItems(const std::vector<ChoiceItem>& items) {
  for (size_t i = 0; i < items.size(); ++i) {
    for (size_t j = i + 1; j < items.size(); ++j) {
      // Refused before anything changes, so the old items stay.
      if (items[i].value == items[j].value) return false;
    }
  }
  items_ = items;
  // An empty list keeps the old value, which then matches no item.
  if (!items_.empty()) current_value_ = items_.front().value;
  return true;
}

std::string CPropertyChoice::GetCurrentValue() const {
  return HasItemValue(current_value_) ? current_value_ : std::string();
}

bool CPropertyChoice::SetCurrentValue(const std::string& value) {
  if (items_.empty()) return false;
  if (HasItemValue(value)) {
    current_value_ = value;
    return true;
  }
  // False does not mean unchanged: with items a and b, setting "x" here selects a and still
  // returns false.
  if (on_unknown_ == UnknownValue::kSelectFirstItem) {
    current_value_ = items_.front().value;
  }
  return false;
}

bool CPropertyChoice::HasItemValue(const std::string& value) const {
  for (const ChoiceItem& item : items_) {
    if (item.value == value) return true;
  }
  return false;
}

CPropertyComboBox::~CPropertyComboBox() = default;

int32_t CPropertyComboBox::GetKind() const { return kComboBox; }

std::unique_ptr<CMetadataProperty> CPropertyComboBox::Clone() const {
  return std::unique_ptr<CMetadataProperty>(new CPropertyComboBox(*this));
}

CPropertyRadio::~CPropertyRadio() = default;

int32_t CPropertyRadio::GetKind() const { return kRadio; }

std::unique_ptr<CMetadataProperty> CPropertyRadio::Clone() const {
  return std::unique_ptr<CMetadataProperty>(new CPropertyRadio(*this));
}
