// What the line edit and the text edit share: a value text and a maximum
// length beyond which GetNameValue refuses to report it. Owned by a property
// list; callers hold the model's lock.
#ifndef PROPERTIES_PROPERTY_TEXT_H_
#define PROPERTIES_PROPERTY_TEXT_H_

#include "properties/metadata_property.h"

class CPropertyText : public CMetadataProperty {
 public:
  ~CPropertyText() override;
  // False, with the pair's value left as it was, when the text is too long.
  bool GetNameValue(NameValuePair* pair) const override;
  bool SetNameValue(const NameValuePair& pair) override;
  void WriteCurrentValue(NameValuePair* pair) const override;

  std::string GetText() const { return text_; }
  void SetText(const std::string& text) { text_ = text; }
  int32_t GetMaxLength() const { return max_length_; }
  void SetMaxLength(int32_t max_length) { max_length_ = max_length; }

 protected:
  explicit CPropertyText(int32_t max_length) : max_length_(max_length) {}
  CPropertyText(const CPropertyText&) = default;

  // The maximum length is read as unsigned 32 bits, so a negative one allows
  // every length.
  bool FitsMaxLength(const std::string& text) const;

 private:
  std::string text_;
  int32_t max_length_;
};

#endif  // PROPERTIES_PROPERTY_TEXT_H_
