/*
 * Checks, repairs and collects pairs over one property list, visiting duplicates of a name too.
 */
#include "properties/property_store.h"

#include <string>

bool ValidatePairs(const PropertyList& properties,
                   const std::vector<NameValuePair>& pairs) {
  bool result = true;
  for (const NameValuePair& pair : pairs) {
    for (const auto& property : properties) {
      if (property->GetName() != pair.name) continue;
      // IsValid stands first, so every matching property is asked even after a failure.
      result = property->IsValid(pair) && result;
    }
  }
  return result;
}

bool RepairPairs(const PropertyList& properties,
                 std::vector<NameValuePair>* pairs) {
  bool result = true;
  for (NameValuePair& pair : *pairs) {
    for (const auto& property : properties) {
      if (property->GetName() != pair.name) continue;
      bool ok = property->IsValid(pair);
      if (!ok) {
        std::string value;
        // An item with an empty value counts as not found, so the pair is reset instead.
        if (property->LookupValue(pair, &value) && !value.empty()) {
          pair.value = value;
          ok = true;
        }
      }
      result = result && ok;
      // The next property of the same name checks this rewritten value, not the original one.
      if (!ok) property->WriteCurrentValue(&pair);
    }
  }
  return result;
}

void CollectDefaults(const PropertyList& properties,
                     std::vector<NameValuePair>* out) {
  for (const auto& property : properties) {
    NameValuePair pair;
    property->GetNameValue(&pair);  // a refusal still names the pair
    out->push_back(pair);
  }
}
