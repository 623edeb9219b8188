// Prints what a model declares: identity, channel types with their limits and
// tags, the generic channel type, notification codes, metadata schemas and
// every property with its kind, bounds and value. Reads only; frees every
// array it is given through the model's free operations. One thread.
#ifndef HOST_MODEL_DESCRIBER_H_
#define HOST_MODEL_DESCRIBER_H_

#include <cstdint>
#include <string>

#include "host/line_writer.h"
#include "host/output_record.h"
#include "mds/plugin_model.h"

void DescribeModel(IPluginModel2* model, LineWriter* writer);

// "CheckBox", "LineEdit", ... "TextEdit"; "unknown" for another code.
const char* PropertyKindName(int32_t kind);

// The record printed for one property description.
OutputRecord DescribeProperty(const std::string& scope,
                              const PropertyDescriptionRecord& description);

#endif  // HOST_MODEL_DESCRIBER_H_
