// The abstract configuration property: a name, the label the host shows, a
// flag passed to the host, and a value the kinds read and write as text.
// Owned by the model's property lists; no lock of its own, so every caller
// holds the model's lock.
#ifndef PROPERTIES_METADATA_PROPERTY_H_
#define PROPERTIES_METADATA_PROPERTY_H_

#include <cstdint>
#include <memory>
#include <string>

#include "mds/host_records.h"  // PropertyKind, the code GetKind returns
#include "properties/name_value_pair.h"

class CMetadataProperty {
 public:
  CMetadataProperty() = default;
  CMetadataProperty& operator=(const CMetadataProperty&) = delete;

  // The virtual operations, in table order.
  virtual ~CMetadataProperty();
  virtual int32_t GetKind() const = 0;
  // Copies the name into the pair and writes the current value text; false
  // when the current value is not valid for the kind.
  virtual bool GetNameValue(NameValuePair* pair) const = 0;
  // Stores the pair's value when IsValid accepts it; otherwise changes
  // nothing and returns false. The pair's name is not looked at.
  virtual bool SetNameValue(const NameValuePair& pair) = 0;
  // Whether the pair's value text is acceptable; the name is not looked at.
  virtual bool IsValid(const NameValuePair& pair) const = 0;
  // Maps a shown text to the stored value; only the choice kinds know any.
  virtual bool LookupValue(const NameValuePair& pair, std::string* value) const;
  // A copy of the class that provides Clone, with every field copied.
  virtual std::unique_ptr<CMetadataProperty> Clone() const = 0;
  // Overwrites the pair's value with the current value, unchecked.
  virtual void WriteCurrentValue(NameValuePair* pair) const = 0;

  std::string GetName() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  std::string GetLabel() const { return label_; }
  void SetLabel(const std::string& label) { label_ = label; }
  bool GetFlag() const { return flag_; }
  void SetFlag(bool flag) { flag_ = flag; }

 protected:
  // Only Clone copies properties.
  CMetadataProperty(const CMetadataProperty&) = default;

 private:
  std::string name_;
  std::string label_;
  bool flag_ = true;
};

#endif  // PROPERTIES_METADATA_PROPERTY_H_
