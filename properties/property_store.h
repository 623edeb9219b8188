// The checks and defaults of the model's property stores, as functions over
// one list. Each pair is matched with every property of the same name (byte
// for byte). REQUIRES: the caller holds the model's lock.
#ifndef PROPERTIES_PROPERTY_STORE_H_
#define PROPERTIES_PROPERTY_STORE_H_

#include <vector>

#include "properties/name_value_pair.h"
#include "properties/property_list.h"

// True when every property accepts each pair of its name; changes nothing.
// Pairs that no property has are ignored.
bool ValidatePairs(const PropertyList& properties,
                   const std::vector<NameValuePair>& pairs);

// Checks every pair against the properties of its name and repairs what they
// refuse: a choice given by its shown text becomes the item's value (and
// counts as valid); anything else gets the property's current value. False
// when anything had to be reset. Pairs that no property has stay as they are.
bool RepairPairs(const PropertyList& properties,
                 std::vector<NameValuePair>* pairs);

// Appends one pair per property, in order, from GetNameValue on an empty
// pair: a property whose current value cannot be reported gives what that
// call leaves (for a text too long, the empty value).
void CollectDefaults(const PropertyList& properties,
                     std::vector<NameValuePair>* out);

#endif  // PROPERTIES_PROPERTY_STORE_H_
