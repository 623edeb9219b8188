/*
 * Answers the plug-in model calls from memory, with fixed descriptions and settings that a test
 * can change, and logs the main life-cycle and set-up calls in `calls` so their order can be
 * checked. StartModel reports the connection and starts a thread that sends the prepared messages
 * to the channels whose global id matches; StopModel waits for that thread and then reports the
 * disconnection. Calls that hand out arrays raise outstanding_ and the matching free calls lower
 * it, so it returns to zero once everything has been given back.
 */
#include "host/tests/fake_model.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kModelId = "ID_FAKE";
constexpr const char* kPlateType = "ID_VED_URI_CH_PLATE";

// Clears the field and copies at most N - 1 bytes, so the text always ends in NUL and a longer one
// is cut without notice.
template <size_t N>
void Put(const std::string& text, char (&field)[N]) {
  std::memset(field, 0, N);
  std::strncpy(field, text.c_str(), N - 1);
}

// As Put, for the char out[257] parameters: those are plain pointers inside the function, so the
// size has to be passed.
void PutText(const std::string& text, char* field, size_t size) {
  std::memset(field, 0, size);
  std::strncpy(field, text.c_str(), size - 1);
}

// Empty text is not a number here, and neither is a signed one such as "-1".
bool AllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// In "<channel>7</channel>" open starts at 0 and is 9 long and close is found at 10, so one
// character from position 9 is returned: "7". Without either tag the result is empty.
std::string Between(const std::string& text, const std::string& open,
                    const std::string& close) {
  size_t start = text.find(open);
  size_t end = text.find(close);
  if (start == std::string::npos || end == std::string::npos) return "";
  return text.substr(start + open.size(), end - start - open.size());
}

// The details are allocated separately and belong to the record; FreeDetails must release them
// before the record's array is deleted.
PropertyDescriptionRecord LineEdit(const std::string& name,
                                   const std::string& label,
                                   const std::string& text, int32_t digits) {
  PropertyDescriptionRecord record{};
  Put(name, record.name);
  Put(label, record.label);
  record.flag = 1;
  record.kind = kLineEdit;
  LineEditDetails* details = new LineEditDetails{};
  details->maxLength = 253;
  details->extraA = 1;
  Put(text, details->text);
  details->digitsOnly = digits;
  record.details = details;
  return record;
}

// The kind decides which type is deleted, so it must match what details points to. A new kind
// built in this model needs its own branch here.
void FreeDetails(PropertyDescriptionRecord* record) {
  if (record->kind == kLineEdit)
    delete static_cast<LineEditDetails*>(record->details);
  if (record->kind == kSpinBox)
    delete static_cast<SpinBoxDetails*>(record->details);
  record->details = nullptr;
}

}  // namespace

// The order counts: GetModelPropertyInfos takes the address from entry 0 and the port from entry
// 1.
FakeModel::FakeModel()
    : model_settings{{"ModelLPRServerIP", "127.0.0.1"},
                     {"ModelLPRServerPort", "7000"}} {}

// Covers a model destroyed without StopModel. Destroying a joinable std::thread ends the program,
// and Deliver still uses the members.
FakeModel::~FakeModel() {
  if (sender_.joinable()) sender_.join();
}

// Only logged; StartModel does not check that the model was opened.
bool FakeModel::OpenModel() {
  calls.push_back("OpenModel");
  return true;
}

bool FakeModel::CloseModel() {
  calls.push_back("CloseModel");
  return true;
}

bool FakeModel::GetModelInfo(ModelInfo* out) {
  std::memset(out, 0, sizeof(*out));
  Put(kModelId, out->id);
  Put("9.9.9.9", out->version);
  Put("Fake model", out->name);
  Put("A fake", out->description);
  Put("long text", out->longText);
  return true;
}

bool FakeModel::GetModelType(int* out) {
  *out = 4;
  return true;
}

bool FakeModel::GetChannelTypeIdCount(int* count) {
  *count = 1;
  return true;
}

// One type exists, so only the first entry is filled, however large count is.
bool FakeModel::GetChannelTypeIds(char (*out)[65], int count) {
  if (count >= 1) Put(kPlateType, out[0]);
  return true;
}

bool FakeModel::GetChannelTypeInfoCount(int* count) {
  *count = 1;
  return true;
}

bool FakeModel::GetChannelTypeInfos(ChannelTypeInfo* out, int count) {
  if (count < 1) return true;
  std::memset(out, 0, sizeof(*out));
  Put(kPlateType, out->id);
  Put("Plates", out->name);
  Put("Plate channel", out->description);
  out->limit = 2;
  out->option = 1;
  return true;
}

// The type id is ignored, here and in GetChannelTypeTags: each type gets the same two tags.
bool FakeModel::GetChannelTypeTagCount(const char*, int* count) {
  *count = 2;
  return true;
}

bool FakeModel::GetChannelTypeTags(const char*, char (*out)[65], int count) {
  if (count >= 1) Put("lpr", out[0]);
  if (count >= 2) Put("tag two", out[1]);
  return true;
}

bool FakeModel::GetModelId(int64_t* out) {
  *out = model_id;
  return true;
}

bool FakeModel::SetModelId(int64_t id) {
  calls.push_back("SetModelId");
  model_id = id;
  return true;
}

bool FakeModel::GetModelFlag(bool* out) {
  *out = false;
  return true;
}

// A refused start only stores the error text: the state stays as it was, no code is sent and no
// thread runs. After a successful start, StopModel must come before the next one, because
// assigning to a joinable std::thread ends the program.
bool FakeModel::StartModel(bool wait) {
  calls.push_back(wait ? "StartModel(true)" : "StartModel(false)");
  if (!start_succeeds) {
    last_error_ = error_text;
    return false;
  }
  state_ = kModelRunning;
  // Sent on the caller's thread before the sender exists, so 3601 arrives ahead of the first
  // message.
  if (notify_fn != nullptr) notify_fn(model_id, 3601, context);
  sender_ = std::thread(&FakeModel::Deliver, this);
  return true;
}

// Runs on sender_ and reads channels, their settings and the callback without a lock, so those
// must stay unchanged until StopModel has joined the thread.
void FakeModel::Deliver() {
  for (const std::string& message : messages_to_send) {
    // A message without a channel number gives 0, so it goes to channels whose global id is "0".
    int number = std::atoi(Between(message, "<channel>", "</channel>").c_str());
    for (const Channel& channel : channels) {
      for (const auto& setting : channel.settings) {
        // Compares numbers, not text, so a setting of "007" matches channel 7. Several channels
        // with the same global id each get the message.
        if (setting.first == "VedUriEditGlobalID" &&
            std::atoi(setting.second.c_str()) == number &&
            metadata_fn != nullptr) {
          metadata_fn(model_id, channel.id, message.c_str(),
                      static_cast<int>(message.size()), context);
        }
      }
    }
  }
}

bool FakeModel::StopModel(bool wait) {
  calls.push_back(wait ? "StopModel(true)" : "StopModel(false)");
  // Joining first means that all prepared messages are delivered before code 3600. The wait
  // argument is only logged; the call waits either way.
  if (sender_.joinable()) sender_.join();
  // The state check keeps a second stop, or one after a failed start, from sending 3600.
  if (state_ == kModelRunning && notify_fn != nullptr) {
    notify_fn(model_id, 3600, context);
  }
  state_ = kModelStopped;
  return true;
}

bool FakeModel::GetModelState(int* out) {
  *out = state_;
  return true;
}

// The result points into channels, so use it before channels is changed. Null when the id is
// unknown.
FakeModel::Channel* FakeModel::FindChannel(int64_t id) {
  for (Channel& channel : channels) {
    if (channel.id == id) return &channel;
  }
  return nullptr;
}

// Counts all channels, whichever parent is asked for.
bool FakeModel::GetChildChannelCount(int64_t, int* count) {
  *count = static_cast<int>(channels.size());
  return true;
}

// From here to SetChannelEnabled the calls are refused: they return false and leave their output
// arguments untouched.
bool FakeModel::FindChildChannel(int64_t, int64_t, unsigned*) { return false; }
bool FakeModel::GetChildChannelId(int64_t, unsigned, int64_t*) { return false; }
bool FakeModel::SetChildChannelId(int64_t, unsigned, int64_t) { return false; }
bool FakeModel::GetChannelType(int64_t, char*) { return false; }
bool FakeModel::SetChannelType(int64_t, const char*) { return false; }
bool FakeModel::GetChannelEnabled(int64_t, bool*) { return false; }
bool FakeModel::SetChannelEnabled(int64_t, bool) { return false; }

// The 2 repeats the limit given by GetChannelTypeInfos, so change both together. AddChannel does
// not consult this check.
bool FakeModel::CheckChannelTypeLimit(unsigned requested, const char* typeId) {
  return std::strcmp(typeId, kPlateType) == 0 && requested <= 2;
}

bool FakeModel::AddChannel(int64_t parentId, int64_t channelId,
                           const char* typeId) {
  calls.push_back("AddChannel");
  // A duplicate id is refused, though the attempt is already in calls. A new channel starts with
  // its own copy of channel_defaults.
  if (FindChannel(channelId) != nullptr) return false;
  channels.push_back(Channel{parentId, channelId, typeId, channel_defaults});
  return true;
}

bool FakeModel::RemoveChannel(int64_t, int64_t) { return false; }

// Describes the settings as they are now, so a value changed through SetModelSettings shows up in
// the next call. The array and both details blocks stay allocated until FreeModelPropertyInfos.
bool FakeModel::GetModelPropertyInfos(PropertyDescriptionRecord** out,
                                      int* count) {
  *count = 2;
  *out = new PropertyDescriptionRecord[2];
  (*out)[0] =
      LineEdit("ModelLPRServerIP", "VIT IP", model_settings[0].second, 0);
  PropertyDescriptionRecord& port = (*out)[1];
  port = PropertyDescriptionRecord{};
  Put("ModelLPRServerPort", port.name);
  Put("VIT Port", port.label);
  port.flag = 1;
  port.kind = kSpinBox;
  port.details = new SpinBoxDetails{
      std::atoll(model_settings[1].second.c_str()), 65535, 1, 1};
  ++outstanding_;
  return true;
}

// Details go before the array that holds their pointers. count must be the number the get call
// returned, or details are missed or read past the end.
bool FakeModel::FreeModelPropertyInfos(PropertyDescriptionRecord** p,
                                       int count) {
  for (int i = 0; i < count; ++i) FreeDetails(&(*p)[i]);
  delete[] * p;
  *p = nullptr;
  --outstanding_;
  return true;
}

// Makes three levels of allocation: the type records, each one's descriptions and each
// description's details.
bool FakeModel::GetChannelPropertyInfos(ChannelTypeDescriptionRecord** out,
                                        int* count) {
  *count = 1;
  *out = new ChannelTypeDescriptionRecord[1];
  (*out)[0] = ChannelTypeDescriptionRecord{};
  Put(kPlateType, (*out)[0].id);
  (*out)[0].descriptions = new PropertyDescriptionRecord[1];
  (*out)[0].descriptions[0] = LineEdit("VedUriEditGlobalID", "Channel", "0", 1);
  (*out)[0].descriptionCount = 1;
  ++outstanding_;
  return true;
}

// Frees from the inside out, since each level holds the only pointers to the next.
bool FakeModel::FreeChannelPropertyInfos(ChannelTypeDescriptionRecord** p,
                                         int count) {
  for (int i = 0; i < count; ++i) {
    for (int j = 0; j < (*p)[i].descriptionCount; ++j) {
      FreeDetails(&(*p)[i].descriptions[j]);
    }
    delete[](*p)[i].descriptions;
  }
  delete[] * p;
  *p = nullptr;
  --outstanding_;
  return true;
}

bool FakeModel::GetModelSettingCount(int* count) {
  *count = static_cast<int>(model_settings.size());
  return true;
}

// Stops at the smaller of count and the number of settings; entries beyond that are not written.
bool FakeModel::GetModelSettings(PropertyValueRecord* out, int count) {
  for (int i = 0; i < count && i < static_cast<int>(model_settings.size());
       ++i) {
    Put(model_settings[i].first, out[i].name);
    Put(model_settings[i].second, out[i].value);
  }
  return true;
}

// Each entry is judged alone: valid ones are stored even when another makes the result false. A
// name the model does not have is skipped and does not affect the result.
bool FakeModel::SetModelSettings(const PropertyValueRecord* in, int count) {
  calls.push_back("SetModelSettings");
  bool result = true;
  for (int i = 0; i < count; ++i) {
    // strnlen keeps the read inside the field when it holds no NUL.
    std::string name(in[i].name, strnlen(in[i].name, 65));
    std::string value(in[i].value, strnlen(in[i].value, 257));
    for (auto& setting : model_settings) {
      if (setting.first != name) continue;
      // The port must be digits from 1 to 65535, so "0", "65536" and "70a" are refused and the old
      // value stays. Other settings only have to be non-empty.
      bool valid = name == "ModelLPRServerPort"
                       ? AllDigits(value) && std::atoi(value.c_str()) >= 1 &&
                             std::atoi(value.c_str()) <= 65535
                       : !value.empty();
      if (valid) {
        setting.second = value;
      } else {
        result = false;
      }
    }
  }
  return result;
}

// For an unknown channel this returns true and leaves *count as the caller set it, whereas
// GetChannelSettings returns false.
bool FakeModel::GetChannelSettingCount(int64_t channelId, int* count) {
  Channel* channel = FindChannel(channelId);
  if (channel != nullptr) *count = static_cast<int>(channel->settings.size());
  return true;
}

bool FakeModel::GetChannelSettings(int64_t channelId, PropertyValueRecord* out,
                                   int count) {
  Channel* channel = FindChannel(channelId);
  if (channel == nullptr) return false;
  for (int i = 0; i < count && i < static_cast<int>(channel->settings.size());
       ++i) {
    Put(channel->settings[i].first, out[i].name);
    Put(channel->settings[i].second, out[i].value);
  }
  return true;
}

bool FakeModel::SetChannelSettings(int64_t channelId,
                                   const PropertyValueRecord* in, int count) {
  calls.push_back("SetChannelSettings");
  Channel* channel = FindChannel(channelId);
  if (channel == nullptr) return true;
  bool result = true;
  // The given list replaces the old one entirely, unlike SetModelSettings, so a caller must send
  // every setting it wants to keep.
  channel->settings.clear();
  for (int i = 0; i < count; ++i) {
    std::string name(in[i].name, strnlen(in[i].name, 65));
    std::string value(in[i].value, strnlen(in[i].value, 257));
    // A global id that is not all digits is stored as "0" and makes the result false, but the
    // remaining settings are still stored.
    if (name == "VedUriEditGlobalID" && !AllDigits(value)) {
      value = "0";
      result = false;
    }
    channel->settings.emplace_back(name, value);
  }
  return result;
}

bool FakeModel::GetMetadataSchemas(MetadataSchema** out, int* count) {
  *count = 1;
  *out = new MetadataSchema[1];
  (*out)[0] = MetadataSchema{};
  Put(kPlateType, (*out)[0].typeId);
  (*out)[0].number2 = 10;
  ++outstanding_;
  return true;
}

// The count is not needed, as these schemas own no further allocations.
bool FakeModel::FreeMetadataSchemas(MetadataSchema** p, int) {
  delete[] * p;
  *p = nullptr;
  --outstanding_;
  return true;
}

// Both callbacks share one context, and the later registration sets it for both, so register them
// with the same pointer.
bool FakeModel::SetMetadataCallback(MetadataCallback fn, void* ctx) {
  calls.push_back("SetMetadataCallback");
  metadata_fn = fn;
  context = ctx;
  return true;
}

bool FakeModel::SetNotifyCallback(NotifyCallback fn, void* ctx) {
  calls.push_back("SetNotifyCallback");
  notify_fn = fn;
  context = ctx;
  return true;
}

// Holds the text of the last refused start; a later successful start does not clear it.
bool FakeModel::GetLastErrorText(char out[257]) {
  PutText(last_error_, out, 257);
  return true;
}

bool FakeModel::GetGenericChannelTypeId(char out[257]) {
  PutText("FAKE_Generic", out, 257);
  return true;
}

bool FakeModel::GetGenericChannelTypeName(char out[257]) {
  PutText("Generic fake channel", out, 257);
  return true;
}

// An id other than the model's own gives a count of 0 and false.
bool FakeModel::GetNotifyCodeCount(const char* id, int* count) {
  *count = std::strcmp(id, kModelId) == 0 ? 2 : 0;
  return *count > 0;
}

// These are the codes that StopModel and StartModel send.
bool FakeModel::GetNotifyCodes(const char* id, int* codes, int count) {
  if (std::strcmp(id, kModelId) != 0) return false;
  if (count >= 1) codes[0] = 3600;
  if (count >= 2) codes[1] = 3601;
  return true;
}

// Accepted but not kept: GetModelFlag goes on answering false.
bool FakeModel::SetModelFlag(bool) { return true; }
