// DESIGN
// The generic half of every model: the host interface for everything that
// does not depend on the server, and abstract hooks for the concrete model.
// The start/stop machine (worker, request queue, state, restart, close
// sequence, own-thread rule) is the StartStopMachine base, which is this
// model's worker thread; the life-cycle operations delegate to it.
// IsRunning() is the worker thread being alive (open model); GetModelState()
// == kModelRunning is the model serving its server. Never confuse the two.
// ModelLock (recursive) guards the channel tree, both property stores, the
// schemas and the arrays handed out, and is never held while waiting for the
// worker, while a hook opens, closes, starts or stops the connection, or
// while a host callback runs. How a model is made and ended whole: at
// DefineModel, EndBeforeDestruction and MadeAsModelInstance below.
#ifndef PLUGIN_METADATA_MODEL_BASE_H_
#define PLUGIN_METADATA_MODEL_BASE_H_

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "mds/host_records.h"
#include "mds/plugin_model.h"
#include "plugin/callback_slot.h"
#include "plugin/channel_tree.h"
#include "plugin/handed_out_arrays.h"
#include "plugin/model_descriptors.h"
#include "plugin/start_stop_machine.h"
#include "properties/name_value_pair.h"
#include "properties/property_description.h"
#include "properties/property_list.h"
#include "sysutils/critical_section.h"
#include "sysutils/thread_annotations.h"

class CMetadataModelBase1 : public IPluginModel2, public StartStopMachine {
 public:
  CMetadataModelBase1();
  ~CMetadataModelBase1() override;

  // Positions 1-2: life cycle.
  bool OpenModel() override;
  bool CloseModel() override;

  // Positions 3-10: identity and channel types.
  bool GetModelInfo(ModelInfo* out) override;
  bool GetModelType(int* out) override;
  bool GetChannelTypeIdCount(int* count) override;
  bool GetChannelTypeIds(char (*out)[65], int count) override;
  bool GetChannelTypeInfoCount(int* count) override;
  bool GetChannelTypeInfos(ChannelTypeInfo* out, int count) override;
  bool GetChannelTypeTagCount(const char* typeId, int* count) override;
  bool GetChannelTypeTags(const char* typeId, char (*out)[65],
                          int count) override;

  // Positions 11-16: id, flag and running state.
  bool GetModelId(int64_t* out) override;
  bool SetModelId(int64_t id) override;
  bool GetModelFlag(bool* out) override;
  bool StartModel(bool wait) override;
  bool StopModel(bool wait) override;
  bool GetModelState(int* out) override;

  // Positions 17-27: the channel tree.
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

  // Positions 28-31: property descriptions.
  bool GetModelPropertyInfos(PropertyDescriptionRecord** out,
                             int* count) override;
  bool FreeModelPropertyInfos(PropertyDescriptionRecord** p,
                              int count) override;
  bool GetChannelPropertyInfos(ChannelTypeDescriptionRecord** out,
                               int* count) override;
  bool FreeChannelPropertyInfos(ChannelTypeDescriptionRecord** p,
                                int count) override;

  // Positions 32-37: settings.
  bool GetModelSettingCount(int* count) override;
  bool GetModelSettings(PropertyValueRecord* out, int count) override;
  bool SetModelSettings(const PropertyValueRecord* in, int count) override;
  bool GetChannelSettingCount(int64_t channelId, int* count) override;
  bool GetChannelSettings(int64_t channelId, PropertyValueRecord* out,
                          int count) override;
  bool SetChannelSettings(int64_t channelId, const PropertyValueRecord* in,
                          int count) override;

  // Positions 38-39: metadata schemas.
  bool GetMetadataSchemas(MetadataSchema** out, int* count) override;
  bool FreeMetadataSchemas(MetadataSchema** p, int count) override;

  // Positions 40-43: callbacks, error text, generic channel type.
  bool SetMetadataCallback(MetadataCallback fn, void* context) override;
  bool SetNotifyCallback(NotifyCallback fn, void* context) override;
  bool GetLastErrorText(char out[257]) override;
  bool GetGenericChannelTypeId(char out[257]) override;

  // Positions 44-47.
  bool GetGenericChannelTypeName(char out[257]) override;
  bool GetNotifyCodeCount(const char* id, int* count) override;
  bool GetNotifyCodes(const char* id, int* codes, int count) override;
  bool SetModelFlag(bool value) override;

  // Positions 48-50: the base's own operations, not offered to the host.
  // Arms (with a fresh stamp) or disarms the automatic restart.
  virtual void SetAutoRestart(bool enabled);
  // True when every model-level property accepts the pairs of its name. The
  // plug-in itself never calls it; the slot is there for a derived model.
  virtual bool ValidateModelSettings(std::vector<NameValuePair> pairs);
  // Checks and repairs the pairs against the type's properties in place.
  virtual bool ValidateChannelSettings(const std::string& type_id,
                                       std::vector<NameValuePair>* pairs)
      REQUIRES(ModelLock);

  // True on any of the plug-in's own threads (any model's worker or
  // receiver, or inside a delivery function): such a thread never waits for
  // a worker, and may neither open, close nor release any model.
  using StartStopMachine::OnOwnThread;

 protected:
  // Positions 51-56: definition hooks, called by the concrete constructor.
  virtual bool DefineModelInfo() = 0;
  virtual bool DefineModelType() = 0;
  virtual bool DefineChannelTypeIds() = 0;
  virtual bool DefineChannelTypeInfos() = 0;
  virtual bool DefineProperties() = 0;
  virtual bool DefineGenericChannelType() = 0;

  // Positions 57-60: the machine's connection hooks, declared again here to
  // hold these positions. Run without ModelLock. OnOpen and OnClose run on
  // the host thread that opens or closes; OnStart and OnStop only on the
  // worker, a close's stop included. OnStart sets the last error text when
  // it fails. An exception from a hook counts as false.
  bool OnOpen() override = 0;
  bool OnClose() override = 0;
  bool OnStart() override = 0;
  bool OnStop() override = 0;

  // Positions 61-62: further definition hooks.
  virtual bool DefineMetadataSchemas() = 0;
  virtual bool DefineNotifyCodes() = 0;

  // Position 63: one message from the server, on the receiver thread.
  virtual void OnMessage(const char* text, int length) = 0;

  // Position 64, beyond the host's table: called by every operation that may
  // have changed the channel list or a channel's settings, before it releases
  // ModelLock, so that what the model derives from them is never stale.
  virtual void OnChannelsChanged() REQUIRES(ModelLock) {}

  // The destructor of ModelInstance, the most derived: closes the model and
  // ends a worker the close left (refused on an own thread, or failed)
  // without a hook, while every part of the model is whole.
  void EndBeforeDestruction();

  // Runs the definition hooks in their one order; the concrete constructor
  // calls it once.
  void DefineModel();

  // What the concrete model uses besides the fields below.
  int64_t CurrentModelId() const { return model_id_.load(); }
  void SetLastErrorText(const std::string& text);
  // Sends the code to the notify callback, if one is registered.
  void Notify(int code);
  // Sends the text to the metadata callback when both the function and the
  // context are registered (not null).
  void SendMetadata(int64_t channel_id, const char* text, int length);
  // The type's default values, one pair per property in order; a type
  // without a property set gets an empty one.
  bool CollectDefaultSettings(const std::string& type_id,
                              std::vector<NameValuePair>* out)
      REQUIRES(ModelLock);

  // Descriptive state, filled by the definition hooks during construction
  // and read without a lock from then on.
  ModelInfo model_info_;
  int model_type_;
  std::vector<std::string> channel_type_ids_;
  std::vector<ChannelTypeDefinition> channel_type_infos_;

 private:
  // Read by every delivery: atomics and small locks of their own, never
  // ModelLock.
  std::atomic<int64_t> model_id_;
  std::atomic<bool> model_flag_;
  CallbackSlot<MetadataCallback> metadata_callback_;
  CallbackSlot<NotifyCallback> notify_callback_;
  mutable SysUtils::CriticalSection error_lock_;
  std::string last_error_text_ GUARDED_BY(error_lock_);

 protected:
  SysUtils::CriticalSection ModelLock;
  ChannelTree channels_ GUARDED_BY(ModelLock);
  PropertyList ModelProperties GUARDED_BY(ModelLock);
  ChannelTypePropertyMap ChannelTypeProperties GUARDED_BY(ModelLock);
  std::vector<MetadataSchemaDefinition> metadata_schemas_ GUARDED_BY(ModelLock);
  // What the description operations handed out and the host has not freed.
  HandedOutArrays<PropertyDescriptionRecord, FreePropertyDescriptions>
      handed_out_properties_ GUARDED_BY(ModelLock);
  HandedOutArrays<ChannelTypeDescriptionRecord, FreeChannelTypeDescriptions>
      handed_out_channel_types_ GUARDED_BY(ModelLock);
  std::string generic_channel_type_id_;
  std::string generic_channel_type_name_;
  std::vector<NotifyCodeList> notify_code_lists_;

 private:
  // The two delivery functions (plugin/delivery.h, which stands above this
  // header and is not included by it) reach OnMessage and Notify.
  friend void DeliverMessage(const char* text, int length,
                             CMetadataModelBase1* model);
  friend void DeliverConnectionMarker(const char* text, int length,
                                      CMetadataModelBase1* model);

  // The machine's state codes go to the host like every other code.
  void SendStateCode(int code) final;

  // Position 65: only ModelInstance gives it, so no model is made without
  // the destructor that ends its worker in time.
  virtual void MadeAsModelInstance() = 0;
};

#endif  // PLUGIN_METADATA_MODEL_BASE_H_
