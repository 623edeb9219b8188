// What the slider and the spin box share: a 64-bit value with inclusive
// bounds and a step, written as "%lld" text and stored through an atoi
// reading. Each kind has its own validity reading. Owned by a property list;
// callers hold the model's lock.
#ifndef PROPERTIES_PROPERTY_NUMBER_H_
#define PROPERTIES_PROPERTY_NUMBER_H_

#include "properties/metadata_property.h"

class CPropertyNumber : public CMetadataProperty {
 public:
  ~CPropertyNumber() override;
  // False, with "0" in the pair, when the value lies outside the bounds.
  bool GetNameValue(NameValuePair* pair) const override;
  bool SetNameValue(const NameValuePair& pair) override;
  // The value in decimal, whether or not it lies within the bounds.
  void WriteCurrentValue(NameValuePair* pair) const override;

  int64_t GetValue() const { return value_; }
  void SetValue(int64_t value) { value_ = value; }
  int64_t GetMinimum() const { return minimum_; }
  void SetMinimum(int64_t minimum) { minimum_ = minimum; }
  int64_t GetMaximum() const { return maximum_; }
  void SetMaximum(int64_t maximum) { maximum_ = maximum; }
  int64_t GetStep() const { return step_; }
  void SetStep(int64_t step) { step_ = step; }

 protected:
  CPropertyNumber(int64_t minimum, int64_t maximum)
      : maximum_(maximum), minimum_(minimum) {}
  CPropertyNumber(const CPropertyNumber&) = default;

  bool InBounds(int64_t number) const {
    return minimum_ <= number && number <= maximum_;
  }

 private:
  int64_t value_ = 0;
  int64_t maximum_;
  int64_t minimum_;
  int64_t step_ = 1;
};

#endif  // PROPERTIES_PROPERTY_NUMBER_H_
