/*
 * Gives the radio choice its kind code and a clone carrying items and selection.
 */
#include "properties/property_radio.h"

CPropertyRadio::~CPropertyRadio() = default;

int32_t CPropertyRadio::GetKind() const { return kRadio; }

std::unique_ptr<CMetadataProperty> CPropertyRadio::Clone() const {
  return std::unique_ptr<CMetadataProperty>(new CPropertyRadio(*this));
}
