// The containers in which a model keeps its properties: an owning ordered
// list, and one such list per channel type id in byte-wise key order. Guarded
// by the model's lock.
#ifndef PROPERTIES_PROPERTY_LIST_H_
#define PROPERTIES_PROPERTY_LIST_H_

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "properties/metadata_property.h"

using PropertyList = std::vector<std::unique_ptr<CMetadataProperty>>;
using ChannelTypePropertyMap = std::map<std::string, PropertyList>;

// Finds the property named `name` as a `Kind`: true with *found at it, or
// null when no property bears the name; false when the property of that
// name is of another class.
template <typename Kind>
bool FindTyped(const PropertyList& list, const char* name, const Kind** found) {
  *found = nullptr;
  for (const auto& property : list) {
    if (property->GetName() != name) continue;
    *found = dynamic_cast<const Kind*>(property.get());
    return *found != nullptr;
  }
  return true;
}

#endif  // PROPERTIES_PROPERTY_LIST_H_
