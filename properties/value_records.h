// Settings as the host exchanges them: PropertyValueRecords of a name and a
// value text, in arrays that the host allocates. Never reads or writes past
// the count the host gives. REQUIRES: the caller holds the model's lock
// around the functions that touch properties.
#ifndef PROPERTIES_VALUE_RECORDS_H_
#define PROPERTIES_VALUE_RECORDS_H_

#include <cstdint>
#include <vector>

#include "mds/host_records.h"
#include "properties/name_value_pair.h"
#include "properties/property_list.h"

// Each field up to its first NUL, never beyond the field.
NameValuePair ReadValueRecord(const PropertyValueRecord& record);

// Name cut to 64 bytes and value to 256, each NUL-padded and NUL-ended.
void WriteValueRecord(const NameValuePair& pair, PropertyValueRecord* record);

// The pairs of the first `count` records, in order; none for count <= 0.
std::vector<NameValuePair> ReadValueRecords(const PropertyValueRecord* records,
                                            int32_t count);

// Writes the first min(count, pairs.size()) pairs into records 0, 1, ...
void WriteValueRecords(const std::vector<NameValuePair>& pairs,
                       PropertyValueRecord* records, int32_t count);

// Writes each property's name and reported value into records 0, 1, ...,
// at most `count` of them. A property that cannot report its value gives
// what GetNameValue leaves in an empty pair (for a text too long, empty).
void WriteModelSettings(const PropertyList& properties,
                        PropertyValueRecord* records, int32_t count);

// Offers every record to each property of its name. False when any such
// property refused its value; the others are still stored. Records whose
// name no property has are skipped. Count <= 0 applies nothing and is true.
bool ApplyModelSettings(const PropertyList& properties,
                        const PropertyValueRecord* records, int32_t count);

#endif  // PROPERTIES_VALUE_RECORDS_H_
