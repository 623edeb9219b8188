/*
 * Carries a model through its life and turns its yes-or-no answers into error texts. Callers go
 * through Register, ApplySettings, AddChannels and Start in that order: Register stores the model
 * id that AddChannels passes on, and Start sets the flag that decides whether Stop has work to do.
 * After a refused value the model is read again, so that the message can show what it holds
 * instead.
 */
#include "host/model_session.h"

#include <optional>

#include "host/record_text.h"

namespace {

// Counts a model reports are trusted only this far.
constexpr int kMaxRecords = 4096;

// Keeps the model's order and any duplicates.
std::vector<Setting> FromRecords(const std::vector<PropertyValueRecord>& in) {
  std::vector<Setting> settings;
  for (const PropertyValueRecord& record : in) {
    settings.emplace_back(FieldText(record.name), FieldText(record.value));
  }
  return settings;
}

// Fills one record from a setting. After false the record may be half filled; both callers return
// without passing it to the model.
bool ToRecord(const Setting& setting, PropertyValueRecord* record,
              std::string* error) {
  if (!StoreFieldText(setting.first, record->name)) {
    *error =
        "the setting name \"" + setting.first + "\" is longer than 64 bytes";
    return false;
  }
  if (!StoreFieldText(setting.second, record->value)) {
    *error = "the value of " + setting.first + " is longer than 256 bytes";
    return false;
  }
  return true;
}

// Joins the names for an error message: "a" and "b" give "a, b", and an empty list gives "none".
std::string NamesOf(const std::vector<Setting>& settings) {
  std::string names;
  for (const Setting& setting : settings) {
    names += (names.empty() ? "" : ", ") + setting.first;
  }
  return names.empty() ? "none" : names;
}

// The value named `name`, or nothing when the list holds none. A copy, so it
// may come from a temporary list.
std::optional<std::string> ValueOf(const std::vector<Setting>& settings,
                                   const std::string& name) {
  // The first match wins if a name occurs twice.
  for (const Setting& setting : settings) {
    if (setting.first == name) return setting.second;
  }
  return std::nullopt;
}

}  // namespace

// Takes over the model without calling it; from here on the destructor releases it.
ModelSession::ModelSession(IPluginModel2* model, ReleasePluginModelFn release)
    : model_(model), release_(release) {}

// Stop does nothing if the model was never opened or is already stopped, but release runs in every
// case and must come last.
ModelSession::~ModelSession() {
  Stop();
  release_(model_);
}

bool ModelSession::Register(int64_t model_id, MetadataCallback on_metadata,
                            NotifyCallback on_notify, void* context,
                            std::string* error) {
  model_id_ = model_id;
  if (!model_->SetModelId(model_id)) {
    *error = "the model refused its id " + std::to_string(model_id);
    return false;
  }
  // If the metadata callback is refused, the notification callback is not attempted. The context
  // is handed to the model as it is, so it must outlive the model's callbacks.
  if (!model_->SetMetadataCallback(on_metadata, context) ||
      !model_->SetNotifyCallback(on_notify, context)) {
    *error = "the model refused the callbacks";
    return false;
  }
  return true;
}

std::vector<Setting> ModelSession::ModelSettings() const {
  int count = 0;
  // The range is checked before the cast, since a negative count would turn into a huge size. An
  // empty result can mean no settings, an implausible count or a failed call.
  if (!model_->GetModelSettingCount(&count) || count <= 0 ||
      count > kMaxRecords) {
    return {};
  }
  std::vector<PropertyValueRecord> records(static_cast<size_t>(count));
  if (!model_->GetModelSettings(records.data(), count)) return {};
  return FromRecords(records);
}

// Works like ModelSettings, for one channel that the model already knows.
std::vector<Setting> ModelSession::ChannelSettings(int64_t channel_id) const {
  int count = 0;
  if (!model_->GetChannelSettingCount(channel_id, &count) || count <= 0 ||
      count > kMaxRecords) {
    return {};
  }
  std::vector<PropertyValueRecord> records(static_cast<size_t>(count));
  if (!model_->GetChannelSettings(channel_id, records.data(), count)) {
    return {};
  }
  return FromRecords(records);
}

bool ModelSession::ApplySettings(const std::vector<Setting>& settings,
                                 std::string* error) {
  // Read once, as only the names matter for the check. Settings applied before a failing one stay
  // in the model; nothing is rolled back.
  const std::vector<Setting> known = ModelSettings();
  for (const Setting& setting : settings) {
    // The model skips unknown names silently; a typo must not pass.
    if (!ValueOf(known, setting.first)) {
      *error = "the model has no setting \"" + setting.first +
               "\" (it has: " + NamesOf(known) + ")";
      return false;
    }
    PropertyValueRecord record;
    if (!ToRecord(setting, &record, error)) return false;
    // Sending a single record ties a refusal to one name.
    if (!model_->SetModelSettings(&record, 1)) {
      // Read again after the refusal, giving for example: the model refused depth="x" and keeps
      // "5".
      std::optional<std::string> kept = ValueOf(ModelSettings(), setting.first);
      *error = "the model refused " + setting.first + "=\"" + setting.second +
               "\"" + (kept ? " and keeps \"" + *kept + "\"" : "");
      return false;
    }
  }
  return true;
}

bool ModelSession::AddChannels(const std::vector<ChannelOption>& channels,
                               std::string* error) {
  // Without channels the model is not even asked about its limit.
  if (channels.empty()) return true;
  // The whole number is checked before the first add, so too many channels fail with none added. A
  // later failure leaves the earlier channels in place.
  if (!model_->CheckChannelTypeLimit(static_cast<unsigned>(channels.size()),
                                     kPlateChannelType)) {
    *error = std::to_string(channels.size()) +
             " channels are more than the model allows for " +
             kPlateChannelType;
    return false;
  }
  for (const ChannelOption& channel : channels) {
    const std::string id = std::to_string(channel.id);
    if (!model_->AddChannel(model_id_, channel.id, kPlateChannelType)) {
      *error = "the model did not add channel " + id;
      return false;
    }
    // The list replaces the channel's settings whole: keep the others.
    std::vector<Setting> settings = ChannelSettings(channel.id);
    // An existing entry is overwritten where it stands; otherwise the id is appended. If the model
    // returns no settings, the list sent holds the global id alone.
    bool replaced = false;
    for (Setting& setting : settings) {
      if (setting.first == kGlobalIdSetting) {
        setting.second = channel.global_id;
        replaced = true;
      }
    }
    if (!replaced) settings.emplace_back(kGlobalIdSetting, channel.global_id);
    std::vector<PropertyValueRecord> records(settings.size());
    for (size_t i = 0; i < settings.size(); ++i) {
      // ToRecord has already written the reason, and the channel is put in front of it, as in
      // "channel 7: the value of ...".
      if (!ToRecord(settings[i], &records[i], error)) {
        *error = "channel " + id + ": " + *error;
        return false;
      }
    }
    if (!model_->SetChannelSettings(channel.id, records.data(),
                                    static_cast<int>(records.size()))) {
      // The model may hold a different value after a refusal, so the message quotes what is read
      // back, if anything.
      std::optional<std::string> kept =
          ValueOf(ChannelSettings(channel.id), kGlobalIdSetting);
      *error = "channel " + id + ": the model refused " + kGlobalIdSetting +
               "=\"" + channel.global_id + "\"" +
               (kept ? " and stored \"" + *kept + "\"" : "");
      return false;
    }
  }
  return true;
}

bool ModelSession::Start(std::string* error) {
  if (!model_->OpenModel()) {
    *error = "OpenModel failed";
    return false;
  }
  // Set before StartModel, so that a model which opened but did not start is still stopped and
  // closed later, and so that the caller can tell the two failures apart through opened().
  opened_ = true;
  if (model_->StartModel(true)) return true;
  std::string reason = LastErrorText();
  *error = reason.empty() ? std::string("no error text") : reason;
  return false;
}

int ModelSession::State() const {
  // The second -1 below covers a failed call that has already changed the variable.
  int state = -1;
  return model_->GetModelState(&state) ? state : -1;
}

// Empty both when the call fails and when there is no text; Start replaces that with "no error
// text".
std::string ModelSession::LastErrorText() const {
  char text[257] = {0};
  if (!model_->GetLastErrorText(text)) return "";
  return FieldText(text);
}

void ModelSession::Stop() {
  if (!opened_) return;
  // Cleared first, so the destructor's call after an explicit Stop does nothing. The result of
  // StopModel is not checked, and CloseModel follows either way.
  opened_ = false;
  model_->StopModel(true);
  model_->CloseModel();
}
