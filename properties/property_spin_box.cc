/*
 * Accepts a text only when an int can be extracted from it, so "" fails even if the bounds include
 * 0.
 */
#include "properties/property_spin_box.h"

#include "sysutils/number_text.h"

CPropertySpinBox::~CPropertySpinBox() = default;

int32_t CPropertySpinBox::GetKind() const { return kSpinBox; }

bool CPropertySpinBox::IsValid(const NameValuePair& pair) const {
  int32_t number = 0;
  return ExtractInt32(pair.value, &number) && InBounds(number);
}

std::unique_ptr<CMetadataProperty> CPropertySpinBox::Clone() const {
  return std::unique_ptr<CMetadataProperty>(new CPropertySpinBox(*this));
}
