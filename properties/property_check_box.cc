/*
 * Keeps the state as a bool and converts it to and from two exact texts.
 */
#include "properties/property_check_box.h"

namespace {

constexpr char kTrue[] = "true";
constexpr char kFalse[] = "false";

}  // namespace

CPropertyCheckBox::~CPropertyCheckBox() = default;

int32_t CPropertyCheckBox::GetKind() const { return kCheckBox; }

bool CPropertyCheckBox::GetNameValue(NameValuePair* pair) const {
  pair->name = GetName();
  WriteCurrentValue(pair);
  // Both states have a valid text, so this cannot fail.
  return true;
}

bool CPropertyCheckBox::SetNameValue(const NameValuePair& pair) {
  if (!IsValid(pair)) return false;
  // IsValid has already refused texts such as "True" or "1", so whatever is not kTrue here is
  // kFalse.
  checked_ = pair.value == kTrue;
  return true;
}

bool CPropertyCheckBox::IsValid(const NameValuePair& pair) const {
  return pair.value == kTrue || pair.value == kFalse;
}

std::unique_ptr<CMetadataProperty> CPropertyCheckBox::Clone() const {
  return std::unique_ptr<CMetadataProperty>(new CPropertyCheckBox(*this));
}

void CPropertyCheckBox::WriteCurrentValue(NameValuePair* pair) const {
  pair->value = checked_ ? kTrue : kFalse;
}
