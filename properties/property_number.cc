/*
 * Stores and reports a bounded number as pair text, asking the derived kind's IsValid before
 * anything is stored.
 */
#include "properties/property_number.h"

#include "sysutils/number_text.h"

CPropertyNumber::~CPropertyNumber() = default;

bool CPropertyNumber::GetNameValue(NameValuePair* pair) const {
  pair->name = GetName();
  pair->value = "0";
  if (!InBounds(value_)) return false;
  pair->value = FormatInt64(value_);
  return true;
}

bool CPropertyNumber::SetNameValue(const NameValuePair& pair) {
  if (!IsValid(pair)) return false;
  // Only the leading number is kept, so an accepted "80abc" is stored as 80.
  value_ = AtoiSaturated(pair.value);
  return true;
}

void CPropertyNumber::WriteCurrentValue(NameValuePair* pair) const {
  pair->value = FormatInt64(value_);
}
