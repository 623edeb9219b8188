// A single-line text property with a maximum length and an optional
// digits-only rule. Owned by a property list; callers hold the model's lock.
#ifndef PROPERTIES_PROPERTY_LINE_EDIT_H_
#define PROPERTIES_PROPERTY_LINE_EDIT_H_

#include "properties/property_text.h"

class CPropertyLineEdit : public CPropertyText {
 public:
  static constexpr int32_t kDefaultMaxLength = 128;
  // The digits-only value that switches the rule on; any other is off.
  static constexpr int32_t kDigitsOnlyOn = 1;

  CPropertyLineEdit() : CPropertyText(kDefaultMaxLength) {}

  ~CPropertyLineEdit() override;
  int32_t GetKind() const override;
  bool IsValid(const NameValuePair& pair) const override;
  std::unique_ptr<CMetadataProperty> Clone() const override;

  int32_t GetDigitsOnly() const { return digits_only_; }
  void SetDigitsOnly(int32_t digits_only) { digits_only_ = digits_only; }
  int32_t GetExtraA() const { return extra_a_; }
  void SetExtraA(int32_t extra_a) { extra_a_ = extra_a; }
  int32_t GetExtraB() const { return extra_b_; }
  void SetExtraB(int32_t extra_b) { extra_b_ = extra_b; }

 protected:
  CPropertyLineEdit(const CPropertyLineEdit&) = default;

 private:
  int32_t extra_a_ = 1;
  int32_t digits_only_ = 0;
  int32_t extra_b_ = 0;
};

#endif  // PROPERTIES_PROPERTY_LINE_EDIT_H_
