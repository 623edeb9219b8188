/*
 * Judges a text by the same saturating reading that the base class stores, so the number checked
 * is the number kept.
 */
#include "properties/property_slider.h"

#include "sysutils/number_text.h"

CPropertySlider::~CPropertySlider() = default;

int32_t CPropertySlider::GetKind() const { return kSlider; }

bool CPropertySlider::IsValid(const NameValuePair& pair) const {
  return InBounds(AtoiSaturated(pair.value));
}

std::unique_ptr<CMetadataProperty> CPropertySlider::Clone() const {
  return std::unique_ptr<CMetadataProperty>(new CPropertySlider(*this));
}
