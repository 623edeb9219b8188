// A group of radio buttons: a failed GetNameValue reports the empty text, and
// an unknown value given to SetCurrentValue keeps the current one. Owned by a
// property list; callers hold the model's lock.
#ifndef PROPERTIES_PROPERTY_RADIO_H_
#define PROPERTIES_PROPERTY_RADIO_H_

#include "properties/property_choice.h"

class CPropertyRadio : public CPropertyChoice {
 public:
  CPropertyRadio() : CPropertyChoice("", UnknownValue::kKeepCurrent) {}

  ~CPropertyRadio() override;
  int32_t GetKind() const override;
  std::unique_ptr<CMetadataProperty> Clone() const override;

 protected:
  CPropertyRadio(const CPropertyRadio&) = default;
};

#endif  // PROPERTIES_PROPERTY_RADIO_H_
