// A spin box: its text must start with a number that a stream extraction of
// an int reads. A fresh one holds 0, below its minimum of 100. Owned by a
// property list; callers hold the model's lock.
#ifndef PROPERTIES_PROPERTY_SPIN_BOX_H_
#define PROPERTIES_PROPERTY_SPIN_BOX_H_

#include "properties/property_number.h"

class CPropertySpinBox : public CPropertyNumber {
 public:
  static constexpr int64_t kDefaultMinimum = 100;
  static constexpr int64_t kDefaultMaximum = 1000;

  CPropertySpinBox() : CPropertyNumber(kDefaultMinimum, kDefaultMaximum) {}

  ~CPropertySpinBox() override;
  int32_t GetKind() const override;
  bool IsValid(const NameValuePair& pair) const override;
  std::unique_ptr<CMetadataProperty> Clone() const override;

 protected:
  CPropertySpinBox(const CPropertySpinBox&) = default;
};

#endif  // PROPERTIES_PROPERTY_SPIN_BOX_H_
