#include "plugin/tests/test_model.h"

#include <memory>

#include "properties/prop_text_edit.h"
#include "properties/property_check_box.h"
#include "properties/property_choice.h"
#include "properties/property_line_edit.h"
#include "properties/property_slider.h"
#include "properties/property_spin_box.h"
#include "properties/text_field.h"

namespace plugin_test {

// 3 characters plus 67 make 70, so the last 6 do not fit a 64-character host field.
std::string LongTypeId() { return "ID_" + std::string(67, 'L'); }

// ---------------------------------------------------------------- HookLog

void HookLog::Record(const std::string& hook) {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.push_back(
      {hook, std::this_thread::get_id(), destruction_begun.load()});
}

// Both lists grow under one lock, so index i means the same message in each. Messages() and
// MessageLengths() lock separately, so a message may arrive between the two calls.
void HookLog::RecordMessage(const std::string& text, int length) {
  std::lock_guard<std::mutex> lock(mutex_);
  messages_.push_back(text);
  lengths_.push_back(length);
}

std::vector<HookCall> HookLog::Calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

std::vector<std::string> HookLog::Hooks() const {
  std::vector<std::string> hooks;
  // Calls() takes the lock and returns a copy. Locking here as well would deadlock, since
  // std::mutex is not recursive.
  for (const HookCall& call : Calls()) hooks.push_back(call.hook);
  return hooks;
}

int HookLog::Count(const std::string& hook) const {
  int count = 0;
  for (const HookCall& call : Calls()) count += call.hook == hook ? 1 : 0;
  return count;
}

std::vector<std::string> HookLog::Messages() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return messages_;
}

std::vector<int> HookLog::MessageLengths() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lengths_;
}

void HookLog::SetStartAction(std::function<void()> action) {
  std::lock_guard<std::mutex> lock(mutex_);
  start_action_ = std::move(action);
}

void HookLog::SetMessageAction(std::function<void(const std::string&)> action) {
  std::lock_guard<std::mutex> lock(mutex_);
  message_action_ = std::move(action);
}

// Returns a copy so that the hook runs the action with the mutex released; the action may then use
// the log itself.
std::function<void()> HookLog::StartAction() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return start_action_;
}

std::function<void(const std::string&)> HookLog::MessageAction() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return message_action_;
}

// ---------------------------------------------------------------- TestModel

ConcreteTestModel::ConcreteTestModel(HookLog* log, Contents contents)
    : log_(log), contents_(contents) {
  SetModelId(kModelId);
  DefineModel();
}

ConcreteTestModel::~ConcreteTestModel() { log_->destruction_begun = true; }

bool ConcreteTestModel::DefineModelInfo() {
  if (contents_ == Contents::kEmpty) return true;
  WriteTextField(kModelIdText, model_info_.id);
  WriteTextField("1.2.3.4", model_info_.version);
  WriteTextField("Test model", model_info_.name);
  WriteTextField(std::string(300, 'd'), model_info_.description);
  WriteTextField("one", model_info_.text1);
  WriteTextField("two", model_info_.text2);
  WriteTextField("three", model_info_.text3);
  WriteTextField("four", model_info_.text4);
  WriteTextField("a long text", model_info_.longText);
  return true;
}

bool ConcreteTestModel::DefineModelType() {
  if (contents_ == Contents::kEmpty) return true;
  model_type_ = 7;
  return true;
}

bool ConcreteTestModel::DefineChannelTypeIds() {
  if (contents_ == Contents::kEmpty) return true;
  channel_type_ids_ = {kTypeA, kTypeB, LongTypeId()};
  return true;
}

bool ConcreteTestModel::DefineChannelTypeInfos() {
  if (contents_ == Contents::kEmpty) return true;
  channel_type_infos_.push_back(
      {kTypeA, "Type A", "The first type", 16, 1, {"tagA1", "tagA2"}});
  channel_type_infos_.push_back(
      {kTypeB, "Type B", std::string(300, 'b'), 2, 0, {}});
  channel_type_infos_.push_back(
      {LongTypeId(), std::string(70, 'n'), "long", 1, 9, {LongTypeId()}});
  // A second definition of type A: tag counts take the last, the rest the
  // first.
  channel_type_infos_.push_back({kTypeA, "Type A again", "", 3, 2, {"late"}});
  return true;
}

bool ConcreteTestModel::DefineProperties() {
  if (contents_ == Contents::kEmpty) return true;
  SysUtils::ScopedLock lock(&ModelLock);
  auto check = std::make_unique<CPropertyCheckBox>();
  check->SetName("ModelCheck");
  check->SetLabel("Check");
  check->SetChecked(true);
  ModelProperties.push_back(std::move(check));

  auto host = std::make_unique<CPropertyLineEdit>();
  host->SetName("ModelHost");
  host->SetLabel("Host");
  host->SetMaxLength(253);
  host->SetText("127.0.0.1");
  ModelProperties.push_back(std::move(host));

  auto mode = std::make_unique<CPropertyComboBox>();
  mode->SetName("ModelMode");
  mode->SetLabel("Mode");
  mode->SetItems({{"m1", "Mode one"}, {"m2", "Mode two"}});
  ModelProperties.push_back(std::move(mode));

  auto level = std::make_unique<CPropertySlider>();
  level->SetName("ModelLevel");
  level->SetLabel("Level");
  level->SetMinimum(0);
  level->SetMaximum(10);
  level->SetValue(5);
  ModelProperties.push_back(std::move(level));

  auto side = std::make_unique<CPropertyRadio>();
  side->SetName("ModelSide");
  side->SetLabel("Side");
  side->SetItems({{"l", "Left"}, {"r", "Right"}});
  ModelProperties.push_back(std::move(side));

  auto port = std::make_unique<CPropertySpinBox>();
  port->SetName("ModelPort");
  port->SetLabel("Port");
  port->SetMinimum(1);
  port->SetMaximum(65535);
  port->SetValue(7000);
  ModelProperties.push_back(std::move(port));

  auto note = std::make_unique<CPropTextEdit>();
  note->SetName("ModelNote");
  note->SetLabel("Note");
  note->SetText("note");
  ModelProperties.push_back(std::move(note));

  auto number = std::make_unique<CPropertyLineEdit>();
  number->SetName("ChannelNumber");
  number->SetLabel("Number");
  number->SetDigitsOnly(CPropertyLineEdit::kDigitsOnlyOn);
  number->SetText("0");
  ChannelTypeProperties[kTypeA].push_back(std::move(number));

  auto channel_mode = std::make_unique<CPropertyComboBox>();
  channel_mode->SetName("ChannelMode");
  channel_mode->SetLabel("Channel mode");
  channel_mode->SetItems({{"a", "Alpha"}, {"b", "Beta"}});
  ChannelTypeProperties[kTypeA].push_back(std::move(channel_mode));

  auto rate = std::make_unique<CPropertySpinBox>();
  rate->SetName("ChannelRate");
  rate->SetLabel("Rate");
  rate->SetValue(200);
  ChannelTypeProperties[kTypeB].push_back(std::move(rate));
  return true;
}

bool ConcreteTestModel::DefineGenericChannelType() {
  if (contents_ == Contents::kEmpty) return true;
  generic_channel_type_id_ = kGenericId;
  generic_channel_type_name_ = kGenericName;
  return true;
}

bool ConcreteTestModel::DefineMetadataSchemas() {
  if (contents_ == Contents::kEmpty) return true;
  SysUtils::ScopedLock lock(&ModelLock);
  MetadataSchemaDefinition plates;
  plates.type_id = kTypeA;
  plates.number1 = 11;
  plates.number2 = 12;
  plates.entries = {{1, 2, "entry one", std::string(70, 'e')},
                    {3, 4, "entry two", "second"}};
  plates.fields = {{"f1", "f2", std::string(70, 'f'), 42}};
  metadata_schemas_.push_back(plates);
  MetadataSchemaDefinition bare;
  bare.type_id = "ID_TEST_BARE";
  bare.number1 = -1;
  metadata_schemas_.push_back(bare);
  return true;
}

bool ConcreteTestModel::DefineNotifyCodes() {
  if (contents_ == Contents::kEmpty) return true;
  notify_code_lists_.push_back({kModelIdText, {3600, 3601}});
  notify_code_lists_.push_back({kTypeA, {1, 2, 3}});
  notify_code_lists_.push_back({kTypeA, {99}});  // never reached: first wins
  return true;
}

bool ConcreteTestModel::OnOpen() {
  log_->Record("OnOpen");
  return log_->open_ok.load();
}

bool ConcreteTestModel::OnClose() {
  log_->Record("OnClose");
  return log_->close_ok.load();
}

bool ConcreteTestModel::OnStart() {
  log_->Record("OnStart");
  const std::function<void()> action = log_->StartAction();
  if (action) action();
  if (log_->start_ok.load()) return true;
  SetLastErrorText(kStartError);
  return false;
}

bool ConcreteTestModel::OnStop() {
  log_->Record("OnStop");
  return true;
}

void ConcreteTestModel::OnMessage(const char* text, int length) {
  log_->Record("OnMessage");
  log_->RecordMessage(text, length);
  const std::function<void(const std::string&)> action = log_->MessageAction();
  if (action) action(text);
}

bool ConcreteTestModel::ValidateChannelLocked(
    const std::string& type_id, std::vector<NameValuePair>* pairs) {
  SysUtils::ScopedLock lock(&ModelLock);
  return ValidateChannelSettings(type_id, pairs);
}

std::vector<NameValuePair> ConcreteTestModel::DefaultsLocked(
    const std::string& type_id) {
  SysUtils::ScopedLock lock(&ModelLock);
  std::vector<NameValuePair> pairs;
  CollectDefaultSettings(type_id, &pairs);
  return pairs;
}

std::vector<std::string> ConcreteTestModel::PropertySetIds() {
  SysUtils::ScopedLock lock(&ModelLock);
  std::vector<std::string> ids;
  for (const auto& entry : ChannelTypeProperties) ids.push_back(entry.first);
  return ids;
}

std::vector<CMetadataChannel> ConcreteTestModel::TopLevelCopy() {
  SysUtils::ScopedLock lock(&ModelLock);
  return channels_.TopLevel();
}

}  // namespace plugin_test
