/*
 * Asks a model through its plug-in interface what it declares and writes the answers as records.
 * DescribeModel runs the steps in a fixed order: identity, channel types, notification codes,
 * metadata schemas, properties. Lists come in two ways: for some the host asks for a count and
 * supplies the array, for others the model hands out an array that must go back through its
 * matching free call. Counts from the model are bounded before they size an allocation or a loop,
 * and a list that cannot be read is written empty or left out.
 */
#include "host/model_describer.h"

#include <memory>
#include <vector>

#include "host/record_text.h"

namespace {

// Counts a model reports are trusted only this far.
constexpr int kMaxItems = 4096;

// Zero, negative and oversized counts all fail, so 4096 passes and 4097 does not. Checking before
// the cast to size_t matters, as a negative count would become a huge allocation.
bool SaneCount(int count) { return count > 0 && count <= kMaxItems; }

// kind alone decides which struct details is read as, so the two must belong together, and details
// must not be null. A kind without a case adds no fields.
void AddDetails(int32_t kind, const void* details, OutputRecord* record) {
  switch (kind) {
    case kCheckBox: {
      const auto* d = static_cast<const CheckBoxDetails*>(details);
      record->Flag("checked", d->checked != 0);
      break;
    }
    case kLineEdit: {
      const auto* d = static_cast<const LineEditDetails*>(details);
      record->Text("value", FieldText(d->text))
          .Number("max_length", d->maxLength)
          .Number("digits_only", d->digitsOnly)
          .Number("extra_a", d->extraA)
          .Number("extra_b", d->extraB);
      break;
    }
    // Both kinds carry ChoiceDetails: a current value and a list of choices, each printed as
    // value=text, so value "1" with text "Low" gives "1=Low".
    case kComboBox:
    case kRadio: {
      const auto* d = static_cast<const ChoiceDetails*>(details);
      std::vector<std::string> items;
      // A null array or a count out of range leaves items empty; the record still gets the field,
      // next to the current value.
      if (d->items != nullptr && SaneCount(d->itemCount)) {
        for (int32_t i = 0; i < d->itemCount; ++i) {
          items.push_back(FieldText(d->items[i].value) + "=" +
                          FieldText(d->items[i].text));
        }
      }
      record->Text("value", FieldText(d->currentValue)).Texts("items", items);
      break;
    }
    case kSlider: {
      const auto* d = static_cast<const SliderDetails*>(details);
      record->Number("value", d->value)
          .Number("minimum", d->minimum)
          .Number("maximum", d->maximum)
          .Number("step", d->step)
          .Number("extra", d->extra);
      break;
    }
    case kSpinBox: {
      const auto* d = static_cast<const SpinBoxDetails*>(details);
      record->Number("value", d->value)
          .Number("minimum", d->minimum)
          .Number("maximum", d->maximum)
          .Number("step", d->step);
      break;
    }
    case kTextEdit: {
      const auto* d = static_cast<const TextEditDetails*>(details);
      record->Text("value", FieldText(d->text))
          .Number("max_length", d->maxLength);
      break;
    }
    default:
      break;
  }
}

void DescribeIdentity(IPluginModel2* model, LineWriter* writer) {
  // Zeroed first because the results of the two calls below are not checked: whatever the model
  // leaves unset is then printed from zeros and not from stray memory.
  ModelInfo info{};
  int type = 0;
  model->GetModelInfo(&info);
  model->GetModelType(&type);
  writer->Write(OutputRecord("identity")
                    .Text("id", FieldText(info.id))
                    .Text("version", FieldText(info.version))
                    .Text("name", FieldText(info.name))
                    .Text("description", FieldText(info.description))
                    .Text("text1", FieldText(info.text1))
                    .Text("text2", FieldText(info.text2))
                    .Text("text3", FieldText(info.text3))
                    .Text("text4", FieldText(info.text4))
                    .Text("long_text", FieldText(info.longText))
                    .Number("model_type", type));
}

// Asks for the count, then has the model fill an array of that many rows of 65 chars. A failed
// call or a count out of range gives an empty list, so callers need no error path.
std::vector<std::string> ChannelTypeIds(IPluginModel2* model) {
  int count = 0;
  if (!model->GetChannelTypeIdCount(&count) || !SaneCount(count)) return {};
  // The trailing () zeroes the rows, so a row the model skips is read as empty text.
  std::unique_ptr<char[][65]> ids(new char[count][65]());
  if (!model->GetChannelTypeIds(ids.get(), count)) return {};
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) texts.push_back(FieldText(ids[i]));
  return texts;
}

// The same count-then-fill exchange as in ChannelTypeIds, for the tags of one channel type. No
// tags and a failed call look alike to the caller.
std::vector<std::string> ChannelTypeTags(IPluginModel2* model,
                                         const std::string& type_id) {
  int count = 0;
  if (!model->GetChannelTypeTagCount(type_id.c_str(), &count) ||
      !SaneCount(count)) {
    return {};
  }
  std::unique_ptr<char[][65]> tags(new char[count][65]());
  if (!model->GetChannelTypeTags(type_id.c_str(), tags.get(), count)) {
    return {};
  }
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) texts.push_back(FieldText(tags[i]));
  return texts;
}

// Writes the id list, then one record per channel type, then the generic type. The ids and the
// type infos come from separate calls and are not matched against each other, so a difference
// between them shows in the output.
void DescribeChannelTypes(IPluginModel2* model, LineWriter* writer) {
  writer->Write(
      OutputRecord("channel_type_ids").Texts("ids", ChannelTypeIds(model)));
  int count = 0;
  if (model->GetChannelTypeInfoCount(&count) && SaneCount(count)) {
    std::vector<ChannelTypeInfo> infos(static_cast<size_t>(count));
    if (model->GetChannelTypeInfos(infos.data(), count)) {
      for (const ChannelTypeInfo& info : infos) {
        // The id is taken as text once because it is both printed and passed back to the model to
        // look up the tags.
        std::string id = FieldText(info.id);
        writer->Write(OutputRecord("channel_type")
                          .Text("id", id)
                          .Text("name", FieldText(info.name))
                          .Text("description", FieldText(info.description))
                          .Number("limit", info.limit)
                          .Number("option", info.option)
                          .Texts("tags", ChannelTypeTags(model, id)));
      }
    }
  }
  // Zeroed because the two calls below report nothing that is checked here; an untouched buffer
  // prints as empty text.
  char generic_id[257] = {0};
  char generic_name[257] = {0};
  model->GetGenericChannelTypeId(generic_id);
  model->GetGenericChannelTypeName(generic_name);
  writer->Write(OutputRecord("generic_channel_type")
                    .Text("id", FieldText(generic_id))
                    .Text("name", FieldText(generic_name)));
}

// id is the model's own id or a channel type's. The record is written even when there are no
// codes, so each id asked about appears in the output.
void DescribeNotifyCodes(IPluginModel2* model, const std::string& id,
                         LineWriter* writer) {
  int count = 0;
  std::vector<int64_t> codes;
  if (model->GetNotifyCodeCount(id.c_str(), &count) && SaneCount(count)) {
    std::vector<int> raw(static_cast<size_t>(count));
    // The model fills plain ints, which are widened to int64_t for the record. They are copied
    // after success only, so a failed call cannot leave partial codes in the output.
    if (model->GetNotifyCodes(id.c_str(), raw.data(), count)) {
      codes.assign(raw.begin(), raw.end());
    }
  }
  writer->Write(
      OutputRecord("notify_codes").Text("id", id).Numbers("codes", codes));
}

// The model owns the array, so the host allocates nothing and the limit just bounds the loop.
void DescribeSchemas(IPluginModel2* model, LineWriter* writer) {
  MetadataSchema* schemas = nullptr;
  int count = 0;
  if (!model->GetMetadataSchemas(&schemas, &count) || schemas == nullptr) {
    return;
  }
  for (int i = 0; i < count && i < kMaxItems; ++i) {
    writer->Write(OutputRecord("schema")
                      .Text("type_id", FieldText(schemas[i].typeId))
                      .Number("number1", schemas[i].number1)
                      .Number("number2", schemas[i].number2)
                      .Number("entries", schemas[i].entryCount)
                      .Number("fields", schemas[i].fieldCount));
  }
  // Gets the count the model reported, not the number printed: with 5000 schemas, 4096 are written
  // and 5000 are given back.
  model->FreeMetadataSchemas(&schemas, count);
}

// Writes the model's own properties under the scope "model", then those of each channel type under
// that type's id. Each array goes back to the model after its records are written, since the
// records read straight from it.
void DescribeProperties(IPluginModel2* model, LineWriter* writer) {
  PropertyDescriptionRecord* descriptions = nullptr;
  int count = 0;
  if (model->GetModelPropertyInfos(&descriptions, &count)) {
    for (int i = 0; descriptions != nullptr && i < count && i < kMaxItems;
         ++i) {
      writer->Write(DescribeProperty("model", descriptions[i]));
    }
    model->FreeModelPropertyInfos(&descriptions, count);
  }
  ChannelTypeDescriptionRecord* types = nullptr;
  // Cleared so that the count of model properties cannot carry over into the second call.
  count = 0;
  if (model->GetChannelPropertyInfos(&types, &count)) {
    for (int i = 0; types != nullptr && i < count && i < kMaxItems; ++i) {
      std::string scope = FieldText(types[i].id);
      // Each type has its own array and count, so the null test and the limit apply again at this
      // level. The inner arrays are handed back with the outer one by the single free call below.
      for (int32_t j = 0; types[i].descriptions != nullptr &&
                          j < types[i].descriptionCount && j < kMaxItems;
           ++j) {
        writer->Write(DescribeProperty(scope, types[i].descriptions[j]));
      }
    }
    model->FreeChannelPropertyInfos(&types, count);
  }
}

}  // namespace

const char* PropertyKindName(int32_t kind) {
  // Indexed by PropertyKind.
  static const char* const kNames[] = {"CheckBox", "LineEdit", "ComboBox",
                                       "Slider",   "Radio",    "SpinBox",
                                       "TextEdit"};
  // Fails the build when the table and the last kind drift apart: with seven names, kTextEdit must
  // be 6. It checks the length alone, so the order of the names has to be kept by hand.
  static_assert(sizeof(kNames) / sizeof(kNames[0]) == kTextEdit + 1,
                "a name for every kind");
  // kind comes from the plug-in and would otherwise index past the table: -1 and 7 both give
  // "unknown".
  if (kind < 0 ||
      kind >= static_cast<int32_t>(sizeof(kNames) / sizeof(kNames[0]))) {
    return "unknown";
  }
  return kNames[kind];
}

// Writes the kind as a number and as a name, so a kind the host does not know can still be told
// from others. Fields that depend on the kind follow the common ones.
OutputRecord DescribeProperty(const std::string& scope,
                              const PropertyDescriptionRecord& description) {
  OutputRecord record("property");
  record.Text("scope", scope)
      .Text("name", FieldText(description.name))
      .Text("label", FieldText(description.label))
      .Number("kind", description.kind)
      .Text("kind_name", PropertyKindName(description.kind))
      .Flag("flag", description.flag != 0);
  // Details are optional: without them the record keeps the common fields, and AddDetails, which
  // does not test for null, is not called.
  if (description.details != nullptr) {
    AddDetails(description.kind, description.details, &record);
  }
  return record;
}

// Writes everything straight to writer and returns nothing; a call that fails shortens the output
// but does not stop the later steps.
void DescribeModel(IPluginModel2* model, LineWriter* writer) {
  DescribeIdentity(model, writer);
  DescribeChannelTypes(model, writer);
  ModelInfo info{};
  model->GetModelInfo(&info);
  // Codes are asked for by id: first the model's own, fetched again just above, then each channel
  // type's.
  DescribeNotifyCodes(model, FieldText(info.id), writer);
  for (const std::string& type_id : ChannelTypeIds(model)) {
    DescribeNotifyCodes(model, type_id, writer);
  }
  DescribeSchemas(model, writer);
  DescribeProperties(model, writer);
}
