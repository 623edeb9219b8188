/*
 * Supplies the default lookup, which finds nothing and leaves *value untouched.
 */
#include "properties/metadata_property.h"

CMetadataProperty::~CMetadataProperty() = default;

bool CMetadataProperty::LookupValue(const NameValuePair& /*pair*/,
                                    std::string* /*value*/) const {
  return false;
}
