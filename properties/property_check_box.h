// A check box property: "true" or "false". Owned by a property list; callers
// hold the model's lock.
#ifndef PROPERTIES_PROPERTY_CHECK_BOX_H_
#define PROPERTIES_PROPERTY_CHECK_BOX_H_

#include "properties/metadata_property.h"

class CPropertyCheckBox : public CMetadataProperty {
 public:
  CPropertyCheckBox() = default;

  ~CPropertyCheckBox() override;
  int32_t GetKind() const override;
  bool GetNameValue(NameValuePair* pair) const override;
  bool SetNameValue(const NameValuePair& pair) override;
  bool IsValid(const NameValuePair& pair) const override;
  std::unique_ptr<CMetadataProperty> Clone() const override;
  void WriteCurrentValue(NameValuePair* pair) const override;

  bool GetChecked() const { return checked_; }
  void SetChecked(bool checked) { checked_ = checked; }

 protected:
  CPropertyCheckBox(const CPropertyCheckBox&) = default;

 private:
  bool checked_ = false;
};

#endif  // PROPERTIES_PROPERTY_CHECK_BOX_H_
