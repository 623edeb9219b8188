#include "plugin/metadata_model_base.h"

#include <cstring>

#include "plugin/no_throw.h"
#include "properties/property_description.h"
#include "properties/property_store.h"
#include "properties/text_field.h"
#include "properties/value_records.h"

namespace {

// A null text matches nothing, not even an empty id, so callers can pass the host's pointer on
// without a null test of their own.
bool SameText(const std::string& a, const char* b) {
  return b != nullptr && a == b;
}

}  // namespace

CMetadataModelBase1::CMetadataModelBase1()
    : model_info_(), model_type_(0), model_id_(0), model_flag_(false) {}

CMetadataModelBase1::~CMetadataModelBase1() {
  // No worker is left: ModelInstance ended it before the concrete part went.
  SysUtils::ScopedLock lock(&ModelLock);
  ModelProperties.clear();
  ChannelTypeProperties.clear();
}

void CMetadataModelBase1::EndBeforeDestruction() {
  if (!CloseModel()) Shutdown();
}

void CMetadataModelBase1::DefineModel() {
  // In this order, so the host sees a complete model from its first call on.
  DefineModelInfo();
  DefineModelType();
  DefineChannelTypeIds();
  DefineChannelTypeInfos();
  DefineMetadataSchemas();
  DefineProperties();
  DefineGenericChannelType();
  DefineNotifyCodes();
}

// ---------------------------------------------------------------- life cycle

bool CMetadataModelBase1::OpenModel() {
  return NoThrow([&] { return Open(); });
}

bool CMetadataModelBase1::CloseModel() {
  return NoThrow([&] { return Close(); });
}

// Without wait, true says only that the request was posted. With wait, the state is read after the
// request has completed, so a start that was handled but did not leave the model running gives
// false.
bool CMetadataModelBase1::StartModel(bool wait) {
  return NoThrow([&] {
    // Armed with the post, before the wait, so that a stop requested while
    // this start waits (from a callback, or another host thread) disarms it.
    const bool completed = Post(kMessageStart, wait, Restart::kArm);
    return wait ? completed && State() == kModelRunning : true;
  });
}

// The counterpart of StartModel: without wait it returns true while the model may still be
// running.
bool CMetadataModelBase1::StopModel(bool wait) {
  return NoThrow([&] {
    // Disarmed with the post, so that no restart decided later undoes it.
    const bool completed = Post(kMessageStop, wait, Restart::kDisarm);
    return wait ? completed && State() == kModelStopped : true;
  });
}

bool CMetadataModelBase1::GetModelState(int* out) {
  if (out == nullptr) return false;
  *out = State();
  return true;
}

// Sets the same switch that StartModel arms and StopModel disarms, so the last of these calls
// decides whether a restart may follow.
void CMetadataModelBase1::SetAutoRestart(bool enabled) { ArmRestart(enabled); }

void CMetadataModelBase1::SendStateCode(int code) {
  NoThrow([&] {
    Notify(code);
    return true;
  });
}

// ---------------------------------------------------------------- callbacks

bool CMetadataModelBase1::SetMetadataCallback(MetadataCallback fn,
                                              void* context) {
  return NoThrow([&] {
    metadata_callback_.Set(fn, context);
    return true;
  });
}

bool CMetadataModelBase1::SetNotifyCallback(NotifyCallback fn, void* context) {
  return NoThrow([&] {
    notify_callback_.Set(fn, context);
    return true;
  });
}

void CMetadataModelBase1::Notify(int code) {
  NotifyCallback fn = nullptr;
  void* context = nullptr;
  // The pair is copied to locals before the call, so a callback that registers another one does
  // not alter the call in progress.
  notify_callback_.Get(&fn, &context);
  if (fn != nullptr) fn(model_id_.load(), code, context);
}

void CMetadataModelBase1::SendMetadata(int64_t channel_id, const char* text,
                                       int length) {
  MetadataCallback fn = nullptr;
  void* context = nullptr;
  metadata_callback_.Get(&fn, &context);
  // Unlike Notify, this needs a context too: with a metadata callback registered under a null
  // context the text is dropped.
  if (fn != nullptr && context != nullptr) {
    fn(model_id_.load(), channel_id, text, length, context);
  }
}

// ---------------------------------------------------------------- id, flag

bool CMetadataModelBase1::GetModelId(int64_t* out) {
  if (out == nullptr) return false;
  *out = model_id_.load();
  return true;
}

bool CMetadataModelBase1::SetModelId(int64_t id) {
  model_id_.store(id);
  return true;
}

bool CMetadataModelBase1::GetModelFlag(bool* out) {
  if (out == nullptr) return false;
  *out = model_flag_.load();
  return true;
}

bool CMetadataModelBase1::SetModelFlag(bool value) {
  model_flag_.store(value);
  return true;
}

bool CMetadataModelBase1::GetLastErrorText(char out[257]) {
  return NoThrow([&] {
    if (out == nullptr) return false;
    // A lock of its own lets the error text be read or set while another thread holds ModelLock.
    SysUtils::ScopedLock lock(&error_lock_);
    // An array parameter is really a pointer, so the size 257 has to be passed. In
    // GetChannelTypeIds, out[i] is a true char[65] and needs no size.
    WriteTextField(last_error_text_, out, 257);
    return true;
  });
}

void CMetadataModelBase1::SetLastErrorText(const std::string& text) {
  SysUtils::ScopedLock lock(&error_lock_);
  last_error_text_ = text;
}

// ---------------------------------------------------------------- descriptors

bool CMetadataModelBase1::GetModelInfo(ModelInfo* out) {
  if (out == nullptr) return false;
  // A byte copy of the whole record, so ModelInfo must stay trivially copyable; a std::string
  // member would break this.
  std::memcpy(out, &model_info_, sizeof(ModelInfo));
  return true;
}

bool CMetadataModelBase1::GetModelType(int* out) {
  if (out == nullptr) return false;
  *out = model_type_;
  return true;
}

bool CMetadataModelBase1::GetChannelTypeIdCount(int* count) {
  if (count == nullptr) return false;
  *count = static_cast<int>(channel_type_ids_.size());
  return true;
}

bool CMetadataModelBase1::GetChannelTypeIds(char (*out)[65], int count) {
  return NoThrow([&] {
    if (out == nullptr) return false;
    // CopyCount limits the copy by both the host's count and the list: with 3 ids and room for 10,
    // 3 are written and the other places stay untouched. Room for 2 gets 2, and the result is
    // still true.
    const size_t n = CopyCount(count, channel_type_ids_.size());
    for (size_t i = 0; i < n; ++i) WriteTextField(channel_type_ids_[i], out[i]);
    return true;
  });
}

bool CMetadataModelBase1::GetChannelTypeInfoCount(int* count) {
  if (count == nullptr) return false;
  *count = static_cast<int>(channel_type_infos_.size());
  return true;
}

bool CMetadataModelBase1::GetChannelTypeInfos(ChannelTypeInfo* out, int count) {
  return NoThrow([&] {
    if (out == nullptr) return false;
    const size_t n = CopyCount(count, channel_type_infos_.size());
    for (size_t i = 0; i < n; ++i) {
      WriteChannelTypeInfo(channel_type_infos_[i], &out[i]);
    }
    return true;
  });
}

// An unknown type id is no error here: the count is 0 and the result true, whereas
// GetChannelTypeTags returns false for it.
bool CMetadataModelBase1::GetChannelTypeTagCount(const char* typeId,
                                                 int* count) {
  return NoThrow([&] {
    if (count == nullptr) return false;
    *count = 0;
    for (const ChannelTypeDefinition& definition : channel_type_infos_) {
      if (SameText(definition.id, typeId)) {
        *count = static_cast<int>(definition.tags.size());
      }
    }
    return true;
  });
}

bool CMetadataModelBase1::GetChannelTypeTags(const char* typeId,
                                             char (*out)[65], int count) {
  return NoThrow([&] {
    if (out == nullptr) return false;
    for (const ChannelTypeDefinition& definition : channel_type_infos_) {
      if (!SameText(definition.id, typeId)) continue;
      const size_t n = CopyCount(count, definition.tags.size());
      for (size_t i = 0; i < n; ++i) WriteTextField(definition.tags[i], out[i]);
      return true;
    }
    return false;
  });
}

// A limit of 4 lets requests of 0 to 4 pass and refuses 5. An unknown type keeps the limit 0, so
// only a request for 0 passes.
bool CMetadataModelBase1::CheckChannelTypeLimit(unsigned requested,
                                                const char* typeId) {
  return NoThrow([&] {
    uint32_t limit = 0;
    for (const ChannelTypeDefinition& definition : channel_type_infos_) {
      if (SameText(definition.id, typeId)) {
        limit = static_cast<uint32_t>(definition.limit);
        break;
      }
    }
    return requested <= limit;
  });
}

bool CMetadataModelBase1::GetGenericChannelTypeId(char out[257]) {
  return NoThrow([&] {
    if (out == nullptr) return false;
    WriteTextField(generic_channel_type_id_, out, 257);
    return true;
  });
}

bool CMetadataModelBase1::GetGenericChannelTypeName(char out[257]) {
  return NoThrow([&] {
    if (out == nullptr) return false;
    WriteTextField(generic_channel_type_name_, out, 257);
    return true;
  });
}

bool CMetadataModelBase1::GetNotifyCodeCount(const char* id, int* count) {
  return NoThrow([&] {
    if (count == nullptr) return false;
    *count = 0;
    for (const NotifyCodeList& list : notify_code_lists_) {
      if (!SameText(list.id, id)) continue;
      *count = static_cast<int>(list.codes.size());
      return true;
    }
    // No list has this id; the result is false, and *count has already been set to 0.
    return false;
  });
}

bool CMetadataModelBase1::GetNotifyCodes(const char* id, int* codes,
                                         int count) {
  return NoThrow([&] {
    if (codes == nullptr) return false;
    for (const NotifyCodeList& list : notify_code_lists_) {
      if (!SameText(list.id, id)) continue;
      const size_t n = CopyCount(count, list.codes.size());
      for (size_t i = 0; i < n; ++i) codes[i] = list.codes[i];
      return true;
    }
    return false;
  });
}

bool CMetadataModelBase1::GetMetadataSchemas(MetadataSchema** out, int* count) {
  return NoThrow([&] {
    if (out == nullptr || count == nullptr) return false;
    SysUtils::ScopedLock lock(&ModelLock);
    *count = static_cast<int>(metadata_schemas_.size());
    *out = NewSchemaRecords(metadata_schemas_);
    return *out != nullptr;
  });
}

bool CMetadataModelBase1::FreeMetadataSchemas(MetadataSchema** p, int count) {
  return NoThrow([&] {
    if (p == nullptr) return false;
    SysUtils::ScopedLock lock(&ModelLock);
    // Every array handed out holds one record per schema, never more.
    DeleteSchemaRecords(*p, CopyCount(count, metadata_schemas_.size()));
    *p = nullptr;
    return true;
  });
}

// ---------------------------------------------------------------- channels

bool CMetadataModelBase1::GetChildChannelCount(int64_t parentId, int* count) {
  return NoThrow([&] {
    if (count == nullptr) return false;
    SysUtils::ScopedLock lock(&ModelLock);
    return channels_.ChildCount(parentId, model_id_.load(), count);
  });
}

// The index describes the list as it was under the lock. Removing an earlier sibling shifts it, so
// a host should look it up again after a removal.
bool CMetadataModelBase1::FindChildChannel(int64_t parentId, int64_t channelId,
                                           unsigned* index) {
  return NoThrow([&] {
    if (index == nullptr) return false;
    SysUtils::ScopedLock lock(&ModelLock);
    return channels_.FindChild(parentId, model_id_.load(), channelId, index);
  });
}

bool CMetadataModelBase1::GetChildChannelId(int64_t parentId, unsigned index,
                                            int64_t* channelId) {
  return NoThrow([&] {
    if (channelId == nullptr) return false;
    SysUtils::ScopedLock lock(&ModelLock);
    return channels_.GetChildId(parentId, model_id_.load(), index, channelId);
  });
}

bool CMetadataModelBase1::SetChildChannelId(int64_t parentId, unsigned index,
                                            int64_t newId) {
  return NoThrow([&] {
    SysUtils::ScopedLock lock(&ModelLock);
    const bool done =
        channels_.SetChildId(parentId, model_id_.load(), index, newId);
    // Runs with ModelLock still held, and also when no id was changed, so whatever the hook does
    // must hold for an unchanged tree too.
    OnChannelsChanged();
    return done;
  });
}

bool CMetadataModelBase1::GetChannelType(int64_t channelId, char out[65]) {
  return NoThrow([&] {
    if (out == nullptr) return false;
    SysUtils::ScopedLock lock(&ModelLock);
    // Searches at every depth. The pointer is good only while the lock is held, because adding or
    // removing channels can move the elements of the vectors they live in.
    const CMetadataChannel* channel = channels_.FindChannel(channelId);
    if (channel == nullptr) return false;
    WriteTextField(channel->GetTypeId(), out, 65);
    return true;
  });
}

// Only the type id changes; the settings the channel already has are neither checked against the
// new type nor replaced by its defaults.
bool CMetadataModelBase1::SetChannelType(int64_t channelId,
                                         const char* typeId) {
  return NoThrow([&] {
    SysUtils::ScopedLock lock(&ModelLock);
    CMetadataChannel* channel = channels_.FindChannel(channelId);
    if (channel == nullptr) return false;
    // An empty text is refused by the channel and still reported as done.
    channel->SetTypeId(typeId == nullptr ? std::string() : std::string(typeId));
    return true;
  });
}

bool CMetadataModelBase1::GetChannelEnabled(int64_t channelId, bool* out) {
  return NoThrow([&] {
    if (out == nullptr) return false;
    SysUtils::ScopedLock lock(&ModelLock);
    const CMetadataChannel* channel = channels_.FindChannel(channelId);
    return channel != nullptr && channel->GetEnabled(out);
  });
}

bool CMetadataModelBase1::SetChannelEnabled(int64_t channelId, bool enabled) {
  return NoThrow([&] {
    SysUtils::ScopedLock lock(&ModelLock);
    CMetadataChannel* channel = channels_.FindChannel(channelId);
    return channel != nullptr && channel->SetEnabled(enabled);
  });
}

bool CMetadataModelBase1::AddChannel(int64_t parentId, int64_t channelId,
                                     const char* typeId) {
  return NoThrow([&] {
    SysUtils::ScopedLock lock(&ModelLock);
    const std::string type_id = typeId == nullptr ? std::string() : typeId;
    // The tree asks for the defaults only while this call holds ModelLock.
    const ChannelTree::DefaultSettings defaults =
        [this](const std::string& type) NO_THREAD_SAFETY_ANALYSIS {
          std::vector<NameValuePair> settings;
          // The result needs no check: false would mean a null list, which cannot happen here.
          CollectDefaultSettings(type, &settings);
          return settings;
        };
    // Only an unknown parent counts as failure. Adding id 7 twice under the same parent gives
    // kAdded, then kExists; both return true and one channel 7 is there.
    const bool done =
        channels_.Add(parentId, model_id_.load(), channelId, type_id,
                      defaults) != ChannelTree::AddResult::kNoParent;
    OnChannelsChanged();
    return done;
  });
}

bool CMetadataModelBase1::RemoveChannel(int64_t parentId, int64_t channelId) {
  return NoThrow([&] {
    SysUtils::ScopedLock lock(&ModelLock);
    const bool done = channels_.Remove(parentId, model_id_.load(), channelId);
    OnChannelsChanged();
    return done;
  });
}

// ---------------------------------------------------------------- properties

bool CMetadataModelBase1::ValidateModelSettings(
    std::vector<NameValuePair> pairs) {
  // The list came by value, so the caller's pairs stay as they were, whereas
  // ValidateChannelSettings repairs the caller's list in place.
  SysUtils::ScopedLock lock(&ModelLock);
  return ValidatePairs(ModelProperties, pairs);
}

// Takes no lock itself: the caller must hold ModelLock, as SetChannelSettings does.
bool CMetadataModelBase1::ValidateChannelSettings(
    const std::string& type_id, std::vector<NameValuePair>* pairs) {
  if (pairs == nullptr) return false;
  return RepairPairs(ChannelTypeProperties[type_id], pairs);
}

// Also relies on the caller's ModelLock; AddChannel reaches it through the tree with the lock
// already held.
bool CMetadataModelBase1::CollectDefaultSettings(
    const std::string& type_id, std::vector<NameValuePair>* out) {
  if (out == nullptr) return false;
  CollectDefaults(ChannelTypeProperties[type_id], out);
  return true;
}

bool CMetadataModelBase1::GetModelPropertyInfos(PropertyDescriptionRecord** out,
                                                int* count) {
  return NoThrow([&] {
    if (out == nullptr || count == nullptr) return false;
    SysUtils::ScopedLock lock(&ModelLock);
    int32_t n = 0;
    PropertyDescriptionRecord* records =
        DescribeProperties(ModelProperties, &n);
    return handed_out_properties_.HandOut(records, n, out, count);
  });
}

bool CMetadataModelBase1::FreeModelPropertyInfos(PropertyDescriptionRecord** p,
                                                 int count) {
  return NoThrow([&] {
    SysUtils::ScopedLock lock(&ModelLock);
    return handed_out_properties_.TakeBack(p, count);
  });
}

bool CMetadataModelBase1::GetChannelPropertyInfos(
    ChannelTypeDescriptionRecord** out, int* count) {
  return NoThrow([&] {
    if (out == nullptr || count == nullptr) return false;
    SysUtils::ScopedLock lock(&ModelLock);
    int32_t n = 0;
    ChannelTypeDescriptionRecord* records =
        DescribeChannelTypes(ChannelTypeProperties, &n);
    return handed_out_channel_types_.HandOut(records, n, out, count);
  });
}

bool CMetadataModelBase1::FreeChannelPropertyInfos(
    ChannelTypeDescriptionRecord** p, int count) {
  return NoThrow([&] {
    SysUtils::ScopedLock lock(&ModelLock);
    return handed_out_channel_types_.TakeBack(p, count);
  });
}

bool CMetadataModelBase1::GetModelSettingCount(int* count) {
  return NoThrow([&] {
    if (count == nullptr) return false;
    SysUtils::ScopedLock lock(&ModelLock);
    *count = static_cast<int>(ModelProperties.size());
    return true;
  });
}

// With 8 properties, a count of 8 or 10 gives true and 5 gives false. The sign is tested before
// the cast, which would turn -1 into a huge size_t that passes the comparison.
bool CMetadataModelBase1::GetModelSettings(PropertyValueRecord* out,
                                           int count) {
  return NoThrow([&] {
    if (out == nullptr) return false;
    SysUtils::ScopedLock lock(&ModelLock);
    WriteModelSettings(ModelProperties, out, count);
    // A host must not read records that were not written as if they were.
    return count >= 0 && static_cast<size_t>(count) >= ModelProperties.size();
  });
}

bool CMetadataModelBase1::SetModelSettings(const PropertyValueRecord* in,
                                           int count) {
  return NoThrow([&] {
    // One hold of the lock covers the whole batch, so GetModelSettings sees the values from before
    // or after this call, not from the middle of it.
    SysUtils::ScopedLock lock(&ModelLock);
    return ApplyModelSettings(ModelProperties, in, count);
  });
}

bool CMetadataModelBase1::GetChannelSettingCount(int64_t channelId,
                                                 int* count) {
  return NoThrow([&] {
    if (count == nullptr) return false;
    SysUtils::ScopedLock lock(&ModelLock);
    // The channel setting calls search the top-level list only; a nested channel, which
    // GetChannelType would find, is not matched here.
    for (const CMetadataChannel& channel : channels_.TopLevel()) {
      if (channel.GetId() != channelId) continue;
      std::vector<NameValuePair> settings;
      channel.GetSettings(&settings);
      *count = static_cast<int>(settings.size());
    }
    return true;
  });
}

bool CMetadataModelBase1::GetChannelSettings(int64_t channelId,
                                             PropertyValueRecord* out,
                                             int count) {
  return NoThrow([&] {
    if (out == nullptr) return false;
    SysUtils::ScopedLock lock(&ModelLock);
    for (const CMetadataChannel& channel : channels_.TopLevel()) {
      if (channel.GetId() != channelId) continue;
      std::vector<NameValuePair> settings;
      channel.GetSettings(&settings);
      // The result is true whether or not all settings fit, so the host has to size its array by
      // GetChannelSettingCount beforehand.
      WriteValueRecords(settings, out, count);
      return true;
    }
    return false;
  });
}

bool CMetadataModelBase1::SetChannelSettings(int64_t channelId,
                                             const PropertyValueRecord* in,
                                             int count) {
  return NoThrow([&] {
    SysUtils::ScopedLock lock(&ModelLock);
    // Read once and then repaired in place: if two top-level channels share the id, the second
    // starts from the list as the first one's type left it.
    std::vector<NameValuePair> pairs = ReadValueRecords(in, count);
    bool result = true;
    for (CMetadataChannel& channel : channels_.TopLevel()) {
      if (channel.GetId() != channelId) continue;
      // Every matching channel is validated, whatever an earlier one found.
      result = ValidateChannelSettings(channel.GetTypeId(), &pairs) && result;
      // The list is stored whatever the validation returned, so a false result does not mean that
      // the channel kept its old settings.
      channel.SetSettings(pairs);
    }
    OnChannelsChanged();
    return result;
  });
}
