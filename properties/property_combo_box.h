// A drop-down choice: a failed GetNameValue reports "0", and an unknown value
// given to SetCurrentValue selects the first item. Owned by a property list;
// callers hold the model's lock.
#ifndef PROPERTIES_PROPERTY_COMBO_BOX_H_
#define PROPERTIES_PROPERTY_COMBO_BOX_H_

#include "properties/property_choice.h"

class CPropertyComboBox : public CPropertyChoice {
 public:
  CPropertyComboBox() : CPropertyChoice("0", UnknownValue::kSelectFirstItem) {}

  ~CPropertyComboBox() override;
  int32_t GetKind() const override;
  std::unique_ptr<CMetadataProperty> Clone() const override;

 protected:
  CPropertyComboBox(const CPropertyComboBox&) = default;
};

#endif  // PROPERTIES_PROPERTY_COMBO_BOX_H_
