/*
 * Guards the text with the length check when reporting and the subclass's IsValid when setting.
 */
#include "properties/property_text.h"

CPropertyText::~CPropertyText() = default;

bool CPropertyText::GetNameValue(NameValuePair* pair) const {
  pair->name = GetName();
  if (!FitsMaxLength(text_)) return false;
  pair->value = text_;
  return true;
}

bool CPropertyText::SetNameValue(const NameValuePair& pair) {
  if (!IsValid(pair)) return false;
  text_ = pair.value;
  return true;
}

void CPropertyText::WriteCurrentValue(NameValuePair* pair) const {
  pair->value = text_;
}

// A text of exactly the maximum length fits; a maximum of -1 is read as 4294967295.
bool CPropertyText::FitsMaxLength(const std::string& text) const {
  // The whole length is compared, so a text beyond 4 GiB cannot wrap.
  return text.size() <= static_cast<uint32_t>(max_length_);
}
