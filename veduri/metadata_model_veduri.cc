/*
 * Describes the VED URI model to the host and ties its receiver to the channels. The Define
 * overrides fill the base's descriptions, properties and notify codes. OnOpen then makes the
 * receiver, OnStart connects it to the address held in the properties, OnStop closes it and
 * OnClose destroys it. What the receiver gets goes through ReceiverDelivery to the global delivery
 * functions; OnMessage looks a message's channel number up in routes_ and sends the text to each
 * match. routes_ is shared between threads under ModelLock, while targets_ and answered_ belong to
 * the receiver thread.
 */
#include "veduri/metadata_model_veduri.h"

#include <new>
#include <string_view>

#include "framing/lpr_event.h"
#include "plugin/delivery.h"
#include "properties/prop_server_host.h"
#include "properties/prop_server_port.h"
#include "properties/property_line_edit.h"
#include "properties/text_field.h"
#include "veduri/model_settings.h"
#include "veduri/receive_trace.h"
#include "veduri/veduri_receiver.h"

namespace {

constexpr char kModelId[] = "ID_VED_URI";
// The project's version, given by the build.
constexpr char kModelVersion[] = MDS_MODEL_VERSION;
constexpr char kModelName[] = "VED URI";
constexpr int kModelType = 4;
constexpr int32_t kPlateChannelLimit = 16;
constexpr int32_t kPlateChannelOption = 1;
constexpr char kGenericChannelTypeId[] = "VEXO_LPR_Generic";
constexpr char kGenericChannelTypeName[] = "Generic LPR channel";
// Declared for the plate channels so that a host may list them; nothing here
// sends either.
constexpr int32_t kPlateCodeFirst = 3902;
constexpr int32_t kPlateCodeSecond = 3903;

}  // namespace

// A refused connection and an unreachable host share one text. Another status carries its number:
// 5, if it is neither of those, ends in "(error code: 5)".
std::string ErrorTextForStatus(SysUtils::Status status) {
  if (SysUtils::IsConnectionRefused(status) ||
      SysUtils::IsHostUnreachable(status)) {
    return "Failed to connect to target VED URI.";
  }
  return std::string("Unknow error") + " (" + "error code" + ": " +
         std::to_string(status) + ")";
}

CMetadataModelVEDURI::CMetadataModelVEDURI()
    : delivery_(this), trace_(ReceiveTrace::FromEnvironment()) {
  // The base part is complete here, so virtual calls reach this class's Define overrides; from the
  // base's own constructor they would not.
  DefineModel();
}

// ModelInstance closed the model: no thread is left to call a hook.
CMetadataModelVEDURI::~CMetadataModelVEDURI() = default;

bool CMetadataModelVEDURI::DefineModelInfo() {
  WriteTextField(kModelId, model_info_.id);
  WriteTextField(kModelVersion, model_info_.version);
  WriteTextField(kModelName, model_info_.name);
  WriteTextField(kModelName, model_info_.description);
  WriteTextField(kModelName, model_info_.text1);
  WriteTextField(kModelName, model_info_.text2);
  WriteTextField(kModelName, model_info_.text3);
  WriteTextField(kModelName, model_info_.text4);
  WriteTextField(kModelName, model_info_.longText);
  return true;
}

bool CMetadataModelVEDURI::DefineModelType() {
  model_type_ = kModelType;
  return true;
}

bool CMetadataModelVEDURI::DefineChannelTypeIds() {
  // The same id keys the type info, the schema, the channel property and the notify codes below,
  // so all of them must agree.
  channel_type_ids_.push_back(kPlateChannelType);
  return true;
}

bool CMetadataModelVEDURI::DefineChannelTypeInfos() {
  ChannelTypeDefinition plate;
  plate.id = kPlateChannelType;
  plate.name = kModelName;
  plate.description = kModelName;
  plate.limit = kPlateChannelLimit;
  plate.option = kPlateChannelOption;
  channel_type_infos_.push_back(plate);
  return true;
}

bool CMetadataModelVEDURI::DefineMetadataSchemas() {
  MetadataSchemaDefinition plate;
  plate.type_id = kPlateChannelType;
  plate.number1 = 0;
  plate.number2 = 10;
  SysUtils::ScopedLock lock(&ModelLock);
  metadata_schemas_.push_back(plate);
  return true;
}

bool CMetadataModelVEDURI::DefineProperties() {
  // ReadServerAddress finds the host and port properties again by name and class; a change of
  // either here has to be made there too.
  auto host = std::make_unique<CPropServerHost>();
  host->SetName(kServerHostSetting);
  host->SetLabel("VIT IP");
  host->SetText(kDefaultServerHost);
  host->SetMaxLength(kServerHostMaxLength);
  host->SetDigitsOnly(0);

  auto port = std::make_unique<CPropServerPort>();
  port->SetName(kServerPortSetting);
  port->SetLabel("VIT Port");
  port->SetValue(kDefaultServerPort);
  port->SetMinimum(CPropServerPort::kLowestPort);
  port->SetMaximum(CPropServerPort::kHighestPort);
  port->SetStep(1);

  auto global_id = std::make_unique<CPropertyLineEdit>();
  global_id->SetName(kGlobalIdSetting);
  global_id->SetLabel("Channel");
  // ChannelGlobalId reads this text as a number. The default "0" gives the same number as a
  // channel without the setting, so a message for channel 0 reaches both.
  global_id->SetText(kDefaultGlobalId);
  global_id->SetDigitsOnly(1);

  // The properties are finished before the lock is taken, so it covers only the moves into the
  // shared lists.
  SysUtils::ScopedLock lock(&ModelLock);
  ModelProperties.push_back(std::move(host));
  ModelProperties.push_back(std::move(port));
  ChannelTypeProperties[kPlateChannelType].push_back(std::move(global_id));
  return true;
}

bool CMetadataModelVEDURI::DefineGenericChannelType() {
  generic_channel_type_id_ = kGenericChannelTypeId;
  generic_channel_type_name_ = kGenericChannelTypeName;
  return true;
}

bool CMetadataModelVEDURI::DefineNotifyCodes() {
  notify_code_lists_.push_back(
      {kModelId, {kNotifyConnectionLost, kNotifyConnectionRestored}});
  notify_code_lists_.push_back(
      {kPlateChannelType, {kPlateCodeFirst, kPlateCodeSecond}});
  return true;
}

// The leading :: in the body picks the global function; without it the name would find this
// member, which takes no model.
void CMetadataModelVEDURI::ReceiverDelivery::DeliverMessage(const char* text,
                                                            int length) {
  ::DeliverMessage(text, length, model_);
}

void CMetadataModelVEDURI::ReceiverDelivery::DeliverConnectionMarker(
    const char* marker, int length) {
  ::DeliverConnectionMarker(marker, length, model_);
}

bool CMetadataModelVEDURI::OnOpen() {
  // A receiver that already exists is kept. With nothrow, lack of memory for the object gives
  // false instead of an exception.
  if (!receiver_) {
    receiver_.reset(new (std::nothrow)
                        CVEDURIReceiver(&delivery_, trace_.get()));
  }
  return receiver_ != nullptr;
}

bool CMetadataModelVEDURI::OnClose() {
  // From here on OnStart and OnStop return false, until OnOpen makes a new receiver.
  receiver_.reset();
  return true;
}

bool CMetadataModelVEDURI::OnStart() {
  if (!receiver_) return false;
  // A local copy filled under the lock, so that Open can use it after the lock is released.
  ServerAddress address;
  {
    SysUtils::ScopedLock lock(&ModelLock);
    if (!ReadServerAddress(&address)) return false;
  }
  // Connecting may take the whole socket time-out: never under the lock.
  const SysUtils::Status status = receiver_->Open(address.host, address.port);
  if (status != SysUtils::kSuccess) SetErrorText(status);
  return status == SysUtils::kSuccess;
}

bool CMetadataModelVEDURI::OnStop() {
  if (!receiver_) return false;
  // The receiver object stays, so a later OnStart can call Open on it again.
  const SysUtils::Status status = receiver_->Close();
  if (status != SysUtils::kSuccess) SetErrorText(status);
  return status == SysUtils::kSuccess;
}

void CMetadataModelVEDURI::OnMessage(const char* text, int length) {
  if (text == nullptr || length < 0) return;
  int32_t number = 0;
  const std::string_view message(text, static_cast<size_t>(length));
  // Only the presence of a PostId counts.
  if (!ParseChannelAndPostId(message, &number, nullptr)) {
    if (trace_ != nullptr) trace_->Unaddressed();
    return;
  }
  // CollectTargets appends, so the ids of the previous message have to go first.
  targets_.clear();
  {
    SysUtils::ScopedLock lock(&ModelLock);
    routes_.CollectTargets(number, &targets_);
    // The numbers are copied only for a traced message that no channel takes. At other times
    // answered_ may hold an older list, which does no harm: Routed reads it only when targets is
    // empty.
    if (trace_ != nullptr && targets_.empty()) routes_.Numbers(&answered_);
  }
  if (trace_ != nullptr) trace_->Routed(number, targets_, answered_);
  // Sent from the copied ids with the lock released, so a slow send does not hold up other users
  // of ModelLock. The channels may change between the lookup and the send. Each target gets the
  // whole message as received, not just the parsed fields.
  for (int64_t target : targets_) SendMetadata(target, text, length);
}

void CMetadataModelVEDURI::OnChannelsChanged() {
  // The caller already holds ModelLock, the lock OnMessage takes for its lookup, so no message
  // meets a half-built table.
  routes_.Rebuild(channels_.TopLevel());
}

bool CMetadataModelVEDURI::ReadServerAddress(ServerAddress* address) const {
  const CPropServerHost* host = nullptr;
  const CPropServerPort* port = nullptr;
  if (!FindTyped(ModelProperties, kServerHostSetting, &host) ||
      !FindTyped(ModelProperties, kServerPortSetting, &port)) {
    return false;
  }
  // Null means the setting is missing; address then keeps the value it came with.
  if (host != nullptr) address->host = host->GetText();
  // The low 16 bits, as the conversion keeps them.
  if (port != nullptr) address->port = static_cast<uint16_t>(port->GetValue());
  return true;
}

void CMetadataModelVEDURI::SetErrorText(SysUtils::Status status) {
  SetLastErrorText(ErrorTextForStatus(status));
}
