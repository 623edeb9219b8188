// A slider: its text is read like atoi, so a text without digits is 0.
// Owned by a property list; callers hold the model's lock.
#ifndef PROPERTIES_PROPERTY_SLIDER_H_
#define PROPERTIES_PROPERTY_SLIDER_H_

#include "properties/property_number.h"

class CPropertySlider : public CPropertyNumber {
 public:
  static constexpr int64_t kDefaultMinimum = 0;
  static constexpr int64_t kDefaultMaximum = 100;

  CPropertySlider() : CPropertyNumber(kDefaultMinimum, kDefaultMaximum) {}

  ~CPropertySlider() override;
  int32_t GetKind() const override;
  bool IsValid(const NameValuePair& pair) const override;
  std::unique_ptr<CMetadataProperty> Clone() const override;

  int64_t GetExtra() const { return extra_; }
  void SetExtra(int64_t extra) { extra_ = extra; }

 protected:
  CPropertySlider(const CPropertySlider&) = default;

 private:
  int64_t extra_ = 1;
};

#endif  // PROPERTIES_PROPERTY_SLIDER_H_
