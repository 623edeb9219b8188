// The descriptive definitions a concrete model fills once in its constructor
// (channel types, metadata schemas, notification code lists), and their
// copies into the host's fixed-width records. Plain values; after
// construction they are only read, by any thread.
#ifndef PLUGIN_MODEL_DESCRIPTORS_H_
#define PLUGIN_MODEL_DESCRIPTORS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "mds/host_records.h"

struct ChannelTypeDefinition {
  std::string id;
  std::string name;
  std::string description;
  int32_t limit = 0;
  int32_t option = 0;
  std::vector<std::string> tags;  // not part of the host record
};

struct SchemaEntryDefinition {
  int32_t code1 = 0;
  int32_t code2 = 0;
  std::string text1;
  std::string text2;
};

struct SchemaFieldDefinition {
  std::string text1;
  std::string text2;
  std::string text3;
  int32_t number = 0;
};

struct MetadataSchemaDefinition {
  std::string type_id;
  int32_t number1 = 0;
  int32_t number2 = 0;
  std::vector<SchemaEntryDefinition> entries;
  std::vector<SchemaFieldDefinition> fields;
};

// The codes an id (the model's id text or a channel type id) may be sent.
struct NotifyCodeList {
  std::string id;
  std::vector<int32_t> codes;
};

// How many of `available` items a host array of `count` receives.
size_t CopyCount(int count, size_t available);

// Id, name, description, limit and option; the pad byte is left alone.
void WriteChannelTypeInfo(const ChannelTypeDefinition& definition,
                          ChannelTypeInfo* record);

// A new[] array of one record per schema, each with new[] arrays of its
// entries and fields (null for none). Null for no schemas.
MetadataSchema* NewSchemaRecords(
    const std::vector<MetadataSchemaDefinition>& schemas);
// Frees the item arrays of the first `count` records, then the array.
void DeleteSchemaRecords(MetadataSchema* records, size_t count);

#endif  // PLUGIN_MODEL_DESCRIPTORS_H_
