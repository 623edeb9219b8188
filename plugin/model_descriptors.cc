/*
 * Builds the host's fixed-width records from the definitions: text goes through WriteTextField,
 * numbers are assigned directly. Schemas become a tree of arrays, where NewSchemaRecords allocates
 * the outer array and two helpers supply the nested ones each record owns. DeleteSchemaRecords
 * takes that tree apart, so it needs the same count the tree was built with.
 */
#include "plugin/model_descriptors.h"

#include "properties/text_field.h"

size_t CopyCount(int count, size_t available) {
  // Tested before the cast, since -1 as size_t would be huge and select everything available. With
  // 3 available, a count of 5 gives 3 and -1 gives 0.
  if (count <= 0) return 0;
  const size_t wanted = static_cast<size_t>(count);
  return wanted < available ? wanted : available;
}

void WriteChannelTypeInfo(const ChannelTypeDefinition& definition,
                          ChannelTypeInfo* record) {
  WriteTextField(definition.id, record->id);
  WriteTextField(definition.name, record->name);
  WriteTextField(definition.description, record->description);
  record->limit = definition.limit;
  record->option = definition.option;
}

namespace {

SchemaEntryRecord* NewEntryRecords(
    const std::vector<SchemaEntryDefinition>& entries) {
  if (entries.empty()) return nullptr;
  auto* records = new SchemaEntryRecord[entries.size()]();
  for (size_t i = 0; i < entries.size(); ++i) {
    records[i].code1 = entries[i].code1;
    records[i].code2 = entries[i].code2;
    WriteTextField(entries[i].text1, records[i].text1);
    WriteTextField(entries[i].text2, records[i].text2);
  }
  return records;
}

SchemaFieldRecord* NewFieldRecords(
    const std::vector<SchemaFieldDefinition>& fields) {
  if (fields.empty()) return nullptr;
  auto* records = new SchemaFieldRecord[fields.size()]();
  for (size_t i = 0; i < fields.size(); ++i) {
    WriteTextField(fields[i].text1, records[i].text1);
    WriteTextField(fields[i].text2, records[i].text2);
    WriteTextField(fields[i].text3, records[i].text3);
    records[i].number = fields[i].number;
  }
  return records;
}

}  // namespace

MetadataSchema* NewSchemaRecords(
    const std::vector<MetadataSchemaDefinition>& schemas) {
  if (schemas.empty()) return nullptr;
  // The trailing () value-initialises the records, so the nested pointers start null and the catch
  // block can walk all of them, filled or not.
  auto* records = new MetadataSchema[schemas.size()]();
  try {
    for (size_t i = 0; i < schemas.size(); ++i) {
      const MetadataSchemaDefinition& schema = schemas[i];
      MetadataSchema& record = records[i];
      WriteTextField(schema.type_id, record.typeId);
      record.number1 = schema.number1;
      record.number2 = schema.number2;
      record.entryCount = static_cast<int32_t>(schema.entries.size());
      // Stored at once, so if the fields allocation then throws, the cleanup still finds these
      // entries.
      record.entries = NewEntryRecords(schema.entries);
      record.fieldCount = static_cast<int32_t>(schema.fields.size());
      record.fields = NewFieldRecords(schema.fields);
    }
  } catch (...) {
    DeleteSchemaRecords(records, schemas.size());
    throw;
  }
  return records;
}

void DeleteSchemaRecords(MetadataSchema* records, size_t count) {
  // Null is what NewSchemaRecords returns for an empty list.
  if (records == nullptr) return;
  for (size_t i = 0; i < count; ++i) {
    delete[] records[i].entries;
    records[i].entries = nullptr;
    delete[] records[i].fields;
    records[i].fields = nullptr;
  }
  delete[] records;
}
