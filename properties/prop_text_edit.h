// A multi-line text property: every text is valid, but GetNameValue reports
// only a text within the maximum length. Owned by a property list; callers
// hold the model's lock.
#ifndef PROPERTIES_PROP_TEXT_EDIT_H_
#define PROPERTIES_PROP_TEXT_EDIT_H_

#include "properties/property_text.h"

class CPropTextEdit : public CPropertyText {
 public:
  static constexpr int32_t kDefaultMaxLength = 256;

  CPropTextEdit() : CPropertyText(kDefaultMaxLength) {}

  ~CPropTextEdit() override;
  int32_t GetKind() const override;
  bool IsValid(const NameValuePair& pair) const override;
  std::unique_ptr<CMetadataProperty> Clone() const override;

 protected:
  CPropTextEdit(const CPropTextEdit&) = default;
};

#endif  // PROPERTIES_PROP_TEXT_EDIT_H_
