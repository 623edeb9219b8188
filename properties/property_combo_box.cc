/*
 * Gives the drop-down choice its kind code and a clone carrying items and selection.
 */
#include "properties/property_combo_box.h"

CPropertyComboBox::~CPropertyComboBox() = default;

int32_t CPropertyComboBox::GetKind() const { return kComboBox; }

std::unique_ptr<CMetadataProperty> CPropertyComboBox::Clone() const {
  return std::unique_ptr<CMetadataProperty>(new CPropertyComboBox(*this));
}
