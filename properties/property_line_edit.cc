/*
 * Adds the digits-only rule to the length check of CPropertyText.
 */
#include "properties/property_line_edit.h"

CPropertyLineEdit::~CPropertyLineEdit() = default;

int32_t CPropertyLineEdit::GetKind() const { return kLineEdit; }

bool CPropertyLineEdit::IsValid(const NameValuePair& pair) const {
  if (!FitsMaxLength(pair.value)) return false;
  if (digits_only_ != kDigitsOnlyOn) return true;
  // A sign or a space is refused, so "-5" fails, while an empty text passes.
  for (char c : pair.value) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::unique_ptr<CMetadataProperty> CPropertyLineEdit::Clone() const {
  return std::unique_ptr<CMetadataProperty>(new CPropertyLineEdit(*this));
}
