// A fake plug-in model for the host stand-in's tests: implements the host
// interface with a small declared state (two model settings, one plate
// channel type), records the calls the host makes and, once started, delivers
// a few plate messages and codes from a thread of its own, joined by
// StopModel. Host operations from one thread; callbacks on its own thread.
#ifndef HOST_TESTS_FAKE_MODEL_H_
#define HOST_TESTS_FAKE_MODEL_H_

#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "mds/plugin_model.h"

class FakeModel : public IPluginModel2 {
 public:
  struct Channel {
    int64_t parent;
    int64_t id;
    std::string type;
    std::vector<std::pair<std::string, std::string>> settings;
  };

  FakeModel();
  ~FakeModel() override;

  // What the test sets up.
  bool start_succeeds = true;
  std::string error_text = "Failed to connect to target VED URI.";
  // The settings a new channel starts with.
  std::vector<std::pair<std::string, std::string>> channel_defaults{
      {"VedUriEditGlobalID", "0"}};
  // Sent to every channel whose global id matches its <channel> number.
  std::vector<std::string> messages_to_send;

  // What the host did.
  std::vector<std::string> calls;
  int64_t model_id = 0;
  MetadataCallback metadata_fn = nullptr;
  NotifyCallback notify_fn = nullptr;
  void* context = nullptr;
  std::vector<std::pair<std::string, std::string>> model_settings;
  std::vector<Channel> channels;

  bool OpenModel() override;
  bool CloseModel() override;
  bool GetModelInfo(ModelInfo* out) override;
  bool GetModelType(int* out) override;
  bool GetChannelTypeIdCount(int* count) override;
  bool GetChannelTypeIds(char (*out)[65], int count) override;
  bool GetChannelTypeInfoCount(int* count) override;
  bool GetChannelTypeInfos(ChannelTypeInfo* out, int count) override;
  bool GetChannelTypeTagCount(const char* typeId, int* count) override;
  bool GetChannelTypeTags(const char* typeId, char (*out)[65],
                          int count) override;
  bool GetModelId(int64_t* out) override;
  bool SetModelId(int64_t id) override;
  bool GetModelFlag(bool* out) override;
  bool StartModel(bool wait) override;
  bool StopModel(bool wait) override;
  bool GetModelState(int* out) override;
  bool GetChildChannelCount(int64_t parentId, int* count) override;
  bool FindChildChannel(int64_t parentId, int64_t channelId,
                        unsigned* index) override;
  bool GetChildChannelId(int64_t parentId, unsigned index,
                         int64_t* channelId) override;
  bool SetChildChannelId(int64_t parentId, unsigned index,
                         int64_t newId) override;
  bool GetChannelType(int64_t channelId, char out[65]) override;
  bool SetChannelType(int64_t channelId, const char* typeId) override;
  bool GetChannelEnabled(int64_t channelId, bool* out) override;
  bool SetChannelEnabled(int64_t channelId, bool enabled) override;
  bool CheckChannelTypeLimit(unsigned requested, const char* typeId) override;
  bool AddChannel(int64_t parentId, int64_t channelId,
                  const char* typeId) override;
  bool RemoveChannel(int64_t parentId, int64_t channelId) override;
  bool GetModelPropertyInfos(PropertyDescriptionRecord** out,
                             int* count) override;
  bool FreeModelPropertyInfos(PropertyDescriptionRecord** p,
                              int count) override;
  bool GetChannelPropertyInfos(ChannelTypeDescriptionRecord** out,
                               int* count) override;
  bool FreeChannelPropertyInfos(ChannelTypeDescriptionRecord** p,
                                int count) override;
  bool GetModelSettingCount(int* count) override;
  bool GetModelSettings(PropertyValueRecord* out, int count) override;
  bool SetModelSettings(const PropertyValueRecord* in, int count) override;
  bool GetChannelSettingCount(int64_t channelId, int* count) override;
  bool GetChannelSettings(int64_t channelId, PropertyValueRecord* out,
                          int count) override;
  bool SetChannelSettings(int64_t channelId, const PropertyValueRecord* in,
                          int count) override;
  bool GetMetadataSchemas(MetadataSchema** out, int* count) override;
  bool FreeMetadataSchemas(MetadataSchema** p, int count) override;
  bool SetMetadataCallback(MetadataCallback fn, void* ctx) override;
  bool SetNotifyCallback(NotifyCallback fn, void* ctx) override;
  bool GetLastErrorText(char out[257]) override;
  bool GetGenericChannelTypeId(char out[257]) override;
  bool GetGenericChannelTypeName(char out[257]) override;
  bool GetNotifyCodeCount(const char* id, int* count) override;
  bool GetNotifyCodes(const char* id, int* codes, int count) override;
  bool SetModelFlag(bool value) override;

  // Outstanding arrays handed to the host and not yet freed.
  int outstanding_arrays() const { return outstanding_; }

 private:
  Channel* FindChannel(int64_t id);
  void Deliver();

  int state_ = kModelStopped;
  std::string last_error_;
  std::thread sender_;
  int outstanding_ = 0;
};

#endif  // HOST_TESTS_FAKE_MODEL_H_
