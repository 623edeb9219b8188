/*
 * Translates between the host's record arrays and the model's properties, with name/value pairs as
 * the step in between. Writing limits the count to what is available; applying reads the pairs
 * first and then offers them to the properties.
 */
#include "properties/value_records.h"

#include "properties/text_field.h"

namespace {

// How many of `available` items fit into a host array of `count`.
size_t Limit(int32_t count, size_t available) {
  // Tested before the cast, which would turn -1 into a huge size.
  if (count <= 0) return 0;
  const size_t wanted = static_cast<size_t>(count);
  return wanted < available ? wanted : available;
}

}  // namespace

NameValuePair ReadValueRecord(const PropertyValueRecord& record) {
  return NameValuePair{ReadTextField(record.name), ReadTextField(record.value)};
}

void WriteValueRecord(const NameValuePair& pair, PropertyValueRecord* record) {
  WriteTextField(pair.name, record->name);
  WriteTextField(pair.value, record->value);
}

std::vector<NameValuePair> ReadValueRecords(const PropertyValueRecord* records,
                                            int32_t count) {
  std::vector<NameValuePair> pairs;
  if (records == nullptr || count <= 0) return pairs;
  pairs.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    pairs.push_back(ReadValueRecord(records[i]));
  }
  return pairs;
}

void WriteValueRecords(const std::vector<NameValuePair>& pairs,
                       PropertyValueRecord* records, int32_t count) {
  if (records == nullptr) return;
  const size_t n = Limit(count, pairs.size());
  for (size_t i = 0; i < n; ++i) WriteValueRecord(pairs[i], &records[i]);
}

void WriteModelSettings(const PropertyList& properties,
                        PropertyValueRecord* records, int32_t count) {
  if (records == nullptr) return;
  const size_t n = Limit(count, properties.size());
  for (size_t i = 0; i < n; ++i) {
    // A new pair for each property, so a refused report cannot carry over the previous property's
    // value.
    NameValuePair pair;
    properties[i]->GetNameValue(&pair);  // a refusal still names the pair
    WriteValueRecord(pair, &records[i]);
  }
}

bool ApplyModelSettings(const PropertyList& properties,
                        const PropertyValueRecord* records, int32_t count) {
  bool result = true;
  for (const NameValuePair& pair : ReadValueRecords(records, count)) {
    // There is no break, so several properties of one name all get the value. Records are taken in
    // array order, so with a repeated name the last accepted value stays.
    for (const auto& property : properties) {
      if (property->GetName() != pair.name) continue;
      // SetNameValue stands left of && so that it still runs after an earlier refusal; the other
      // way round, the first false would skip all later values.
      result = property->SetNameValue(pair) && result;
    }
  }
  return result;
}
