/*
 * Wraps one plug-in model so that a benchmark can run it step by step. Prepare performs the host's
 * setup calls in a fixed order and stops at the first that fails, leaving the model for the
 * destructor to release. The plug-in reaches the DeliveryLog through two static callbacks, which
 * get it back from the context pointer given at registration. opened_ records whether a close is
 * still owed.
 */
#include "bench/host_model.h"

#include <cstring>

#include "veduri/model_settings.h"

namespace {

// A host record field: at most N - 1 bytes, NUL-filled.
template <size_t N>
void CopyField(const std::string& text, char (&field)[N]) {
  // The memset supplies the ending NUL: for N = 4, "abcd" is cut to "abc" and byte 3 stays zero.
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), text.size() < N ? text.size() : N - 1);
}

PropertyValueRecord Record(const std::string& name, const std::string& value) {
  PropertyValueRecord record;
  CopyField(name, record.name);
  CopyField(value, record.value);
  return record;
}

}  // namespace

HostModel::HostModel(const PluginLibrary* library, int64_t model_id,
                     DeliveryLog* log)
    : library_(library), model_id_(model_id), log_(log) {}

HostModel::~HostModel() {
  Close();
  if (model_ != nullptr) library_->release()(model_);
}

bool HostModel::Prepare(uint16_t port, int32_t global_id, std::string* error) {
  // Also true after a later step of Prepare has failed, since model_ stays set, so a retry needs a
  // new HostModel.
  if (model_ != nullptr) {
    *error = "the model is already prepared";
    return false;
  }
  model_ = library_->create()();
  if (model_ == nullptr) {
    *error = "CreatePluginModel returned null";
    return false;
  }
  const PropertyValueRecord server[] = {
      Record(kServerHostSetting, "127.0.0.1"),
      Record(kServerPortSetting, std::to_string(port))};
  const PropertyValueRecord channel[] = {
      Record(kGlobalIdSetting, std::to_string(global_id))};
  auto fail = [error](const char* step) {
    *error = std::string(step) + " failed";
    return false;
  };
  if (!model_->SetModelId(model_id_)) return fail("SetModelId");
  if (!model_->SetMetadataCallback(&HostModel::OnMetadata, log_)) {
    return fail("SetMetadataCallback");
  }
  if (!model_->SetNotifyCallback(&HostModel::OnNotify, log_)) {
    return fail("SetNotifyCallback");
  }
  if (!model_->AddChannel(model_id_, kChannelId, kPlateChannelType)) {
    return fail("AddChannel");
  }
  if (!model_->SetModelSettings(server, 2)) return fail("SetModelSettings");
  if (!model_->SetChannelSettings(kChannelId, channel, 1)) {
    return fail("SetChannelSettings");
  }
  opened_ = model_->OpenModel();
  return opened_ || fail("OpenModel");
}

int HostModel::State() const {
  int state = -1;
  if (model_ != nullptr) model_->GetModelState(&state);
  return state;
}

bool HostModel::Close() {
  if (!opened_) return true;
  // A failed CloseModel leaves opened_ true, so the next call or the destructor tries again.
  opened_ = !model_->CloseModel();
  return !opened_;
}

std::string HostModel::LastError() const {
  char text[257] = {};
  if (model_ != nullptr) model_->GetLastErrorText(text);
  text[sizeof(text) - 1] = '\0';
  return text;
}

void HostModel::OnMetadata(int64_t, int64_t, const char* text, int length,
                           void* context) {
  // A negative length would turn into a huge size_t in the cast below.
  if (length <= 0) return;
  static_cast<DeliveryLog*>(context)->RecordMessage(
      text, static_cast<size_t>(length));
}

void HostModel::OnNotify(int64_t, int code, void* context) {
  static_cast<DeliveryLog*>(context)->RecordNotify(code);
}
