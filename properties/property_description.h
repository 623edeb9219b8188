// The description records the host reads to show the properties: one
// PropertyDescriptionRecord per property, with a detail record of its kind,
// in arrays that the plug-in allocates and frees. REQUIRES: the caller holds
// the model's lock while describing; the records are snapshots.
#ifndef PROPERTIES_PROPERTY_DESCRIPTION_H_
#define PROPERTIES_PROPERTY_DESCRIPTION_H_

#include <cstdint>

#include "mds/host_records.h"
#include "properties/metadata_property.h"
#include "properties/property_list.h"

// Fills name, label (each cut to 64 bytes), flag and kind, and allocates the
// detail record of kinds 0 to 6 (the server-address classes as their base
// kind). False, with a zeroed detail record, when the class is not the one
// its kind names; a kind outside 0 to 6 gets no detail record and false.
bool DescribeProperty(PropertyDescriptionRecord* record,
                      const CMetadataProperty& property);

// A new[] array describing every property in order (an empty array for no
// properties); *count is its length.
PropertyDescriptionRecord* DescribeProperties(const PropertyList& properties,
                                              int32_t* count);

// Frees the detail records (and choice item arrays) of the first `count`
// records, then the array itself. Kinds outside 0 to 6 have nothing freed.
void FreePropertyDescriptions(PropertyDescriptionRecord* records,
                              int32_t count);

// A new[] array with one record per channel type, in key order, each holding
// the descriptions of that type's properties; *count is its length.
ChannelTypeDescriptionRecord* DescribeChannelTypes(
    const ChannelTypePropertyMap& map, int32_t* count);

// Frees the descriptions of the first `count` records, then the array.
void FreeChannelTypeDescriptions(ChannelTypeDescriptionRecord* records,
                                 int32_t count);

#endif  // PROPERTIES_PROPERTY_DESCRIPTION_H_
