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

#endif  // PROPERTIES_PROPERTY_LIST_H_
