// A model for the tests: derives the model base, declares a few properties of
// every kind and two channel types, and records what its hooks are asked to
// do in a HookLog that outlives it. Hooks succeed or fail on command.
#ifndef PLUGIN_TESTS_TEST_MODEL_H_
#define PLUGIN_TESTS_TEST_MODEL_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "plugin/metadata_model_base.h"
#include "plugin/model_instance.h"

namespace plugin_test {

constexpr char kModelIdText[] = "ID_TEST_MODEL";
constexpr char kTypeA[] = "ID_TEST_CH_A";  // limit 16, two properties
constexpr char kTypeB[] = "ID_TEST_CH_B";  // limit 2, one property
constexpr char kGenericId[] = "ID_TEST_GENERIC";
constexpr char kGenericName[] = "Generic test channel";

// A 70-character channel type id: a host field carries its first 64.
std::string LongTypeId();

struct HookCall {
  std::string hook;
  std::thread::id thread;
  bool after_destruction_began = false;
};

// Thread-safe record of the hook calls, and the results the hooks give.
class HookLog {
 public:
  void Record(const std::string& hook);
  void RecordMessage(const std::string& text, int length);
  std::vector<HookCall> Calls() const;
  std::vector<std::string> Hooks() const;  // names only, in call order
  int Count(const std::string& hook) const;
  std::vector<std::string> Messages() const;
  std::vector<int> MessageLengths() const;

  // Runs inside OnStart (worker thread) or OnMessage (delivery thread).
  void SetStartAction(std::function<void()> action);
  void SetMessageAction(std::function<void(const std::string&)> action);
  std::function<void()> StartAction() const;
  std::function<void(const std::string&)> MessageAction() const;

  // Set when the concrete model's destruction begins.
  std::atomic<bool> destruction_begun{false};
  std::atomic<bool> open_ok{true};
  std::atomic<bool> close_ok{true};
  std::atomic<bool> start_ok{true};

 private:
  mutable std::mutex mutex_;
  std::vector<HookCall> calls_;
  std::vector<std::string> messages_;
  std::vector<int> lengths_;
  std::function<void()> start_action_;
  std::function<void(const std::string&)> message_action_;
};

// Made as TestModel, its ModelInstance.
class ConcreteTestModel : public CMetadataModelBase1 {
 public:
  enum class Contents { kFull, kEmpty };

  static constexpr int64_t kModelId = 0x1234;
  static constexpr char kStartError[] = "connection refused by test";

  explicit ConcreteTestModel(HookLog* log, Contents contents = Contents::kFull);
  // Marks the log: from here on no hook may be called.
  ~ConcreteTestModel() override;

  using CMetadataModelBase1::CollectDefaultSettings;
  using CMetadataModelBase1::CurrentModelId;
  using CMetadataModelBase1::Notify;
  using CMetadataModelBase1::OnOwnThread;
  using CMetadataModelBase1::SendMetadata;
  using CMetadataModelBase1::SetLastErrorText;

  // ValidateChannelSettings and CollectDefaultSettings with ModelLock held.
  bool ValidateChannelLocked(const std::string& type_id,
                             std::vector<NameValuePair>* pairs);
  std::vector<NameValuePair> DefaultsLocked(const std::string& type_id);
  // The channel type ids that have a property set, in key order.
  std::vector<std::string> PropertySetIds();
  // A copy of the top-level channels.
  std::vector<CMetadataChannel> TopLevelCopy();

 protected:
  bool DefineModelInfo() override;
  bool DefineModelType() override;
  bool DefineChannelTypeIds() override;
  bool DefineChannelTypeInfos() override;
  bool DefineProperties() override;
  bool DefineGenericChannelType() override;
  bool OnOpen() override;
  bool OnClose() override;
  bool OnStart() override;
  bool OnStop() override;
  bool DefineMetadataSchemas() override;
  bool DefineNotifyCodes() override;
  void OnMessage(const char* text, int length) override;

 private:
  HookLog* const log_;
  const Contents contents_;
};

using TestModel = ModelInstance<ConcreteTestModel>;

}  // namespace plugin_test

#endif  // PLUGIN_TESTS_TEST_MODEL_H_
