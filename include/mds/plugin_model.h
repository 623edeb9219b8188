// The host interface of a metadata plug-in model. A host holds an
// IPluginModel2* from CreatePluginModel and calls by position in the table of
// virtual operations, so the declaration order below is binding: append only.
// The model may be called from any host thread; callbacks arrive on the
// plug-in's own threads.
#ifndef MDS_PLUGIN_MODEL_H_
#define MDS_PLUGIN_MODEL_H_

#include <cstdint>

#include "mds/export.h"
#include "mds/host_records.h"

// Called once per target channel with the whole message text. Registered
// with a null context, it is never called: no message reaches the host.
typedef void(MDS_CALL* MetadataCallback)(int64_t modelId, int64_t channelId,
                                         const char* text, int length,
                                         void* context);
// Called with 3600 (connection lost / stopped) or 3601 (restored / running).
typedef void(MDS_CALL* NotifyCallback)(int64_t modelId, int code,
                                       void* context);

constexpr int kNotifyConnectionLost = 3600;
constexpr int kNotifyConnectionRestored = 3601;

// The states GetModelState reports.
constexpr int kModelStopped = 0;
constexpr int kModelRunning = 1;
constexpr int kModelStarting = 2;

// A Microsoft-compiled host gives the destructor one slot, the scalar deleting
// destructor; GCC and clang give it two. Built by them for Windows, slot 0 is
// therefore declared as that one slot, and the real destructor sits after
// position 47 where it moves nothing the host calls.
#if defined(_WIN32) && !defined(_MSC_VER)
#define MDS_ONE_DESTRUCTOR_SLOT 1
#else
#define MDS_ONE_DESTRUCTOR_SLOT 0
#endif

// Calls made on the plug-in's own threads, that is inside a callback, on the
// callback's own model or on any other model of the library, never wait for
// a thread of the plug-in: two models whose callbacks stop or close each
// other cannot hang. What the operations that wait do there:
//   StartModel(true)   queues the start and arms the restart; false at once.
//                      The worker carries it out (3601 when it succeeds).
//   StopModel(true)    disarms the restart and queues the stop; false at
//                      once. The worker carries it out (3600 when the model
//                      was running).
//   StartModel(false), StopModel(false)   as on a host thread: queued, true.
//   OpenModel          opens nothing: true when the model is open already.
//   CloseModel         refused: false, nothing changed.
//   ReleasePluginModel refused: false, nothing changed.
//   any other          as on a host thread: none waits for a plug-in thread.
// On a host thread StartModel(true) and StopModel(true) return once the
// worker has handled the request: true when the model runs, or is stopped.
// The code of the change may reach the host just after they return. On a
// model that is not open both queue nothing and return false.
class IPluginModel1 {
 public:
#if MDS_ONE_DESTRUCTOR_SLOT
  // Position 0: destroys; bit 0 of flags set also frees. Returns this.
  virtual void* ScalarDeletingDestructor(unsigned flags) = 0;

 protected:
  ~IPluginModel1() {}

 public:
#else
  // Position 0.
  virtual ~IPluginModel1() {}
#endif

  // Positions 1-2: life cycle.
  virtual bool OpenModel() = 0;
  virtual bool CloseModel() = 0;

  // Positions 3-10: identity and channel types.
  virtual bool GetModelInfo(ModelInfo* out) = 0;
  virtual bool GetModelType(int* out) = 0;
  virtual bool GetChannelTypeIdCount(int* count) = 0;
  virtual bool GetChannelTypeIds(char (*out)[65], int count) = 0;
  virtual bool GetChannelTypeInfoCount(int* count) = 0;
  virtual bool GetChannelTypeInfos(ChannelTypeInfo* out, int count) = 0;
  virtual bool GetChannelTypeTagCount(const char* typeId, int* count) = 0;
  virtual bool GetChannelTypeTags(const char* typeId, char (*out)[65],
                                  int count) = 0;

  // Positions 11-16: id, flag and running state.
  virtual bool GetModelId(int64_t* out) = 0;
  virtual bool SetModelId(int64_t id) = 0;
  virtual bool GetModelFlag(bool* out) = 0;
  // With wait, see the calls made inside a callback above.
  virtual bool StartModel(bool wait) = 0;
  virtual bool StopModel(bool wait) = 0;
  virtual bool GetModelState(int* out) = 0;

  // Positions 17-27: the channel tree.
  virtual bool GetChildChannelCount(int64_t parentId, int* count) = 0;
  virtual bool FindChildChannel(int64_t parentId, int64_t channelId,
                                unsigned* index) = 0;
  virtual bool GetChildChannelId(int64_t parentId, unsigned index,
                                 int64_t* channelId) = 0;
  virtual bool SetChildChannelId(int64_t parentId, unsigned index,
                                 int64_t newId) = 0;
  virtual bool GetChannelType(int64_t channelId, char out[65]) = 0;
  virtual bool SetChannelType(int64_t channelId, const char* typeId) = 0;
  virtual bool GetChannelEnabled(int64_t channelId, bool* out) = 0;
  virtual bool SetChannelEnabled(int64_t channelId, bool enabled) = 0;
  virtual bool CheckChannelTypeLimit(unsigned requested,
                                     const char* typeId) = 0;
  virtual bool AddChannel(int64_t parentId, int64_t channelId,
                          const char* typeId) = 0;
  virtual bool RemoveChannel(int64_t parentId, int64_t channelId) = 0;

  // Positions 28-31: property descriptions, allocated and freed by the model.
  virtual bool GetModelPropertyInfos(PropertyDescriptionRecord** out,
                                     int* count) = 0;
  virtual bool FreeModelPropertyInfos(PropertyDescriptionRecord** p,
                                      int count) = 0;
  virtual bool GetChannelPropertyInfos(ChannelTypeDescriptionRecord** out,
                                       int* count) = 0;
  virtual bool FreeChannelPropertyInfos(ChannelTypeDescriptionRecord** p,
                                        int count) = 0;

  // Positions 32-37: settings as name/value records.
  virtual bool GetModelSettingCount(int* count) = 0;
  virtual bool GetModelSettings(PropertyValueRecord* out, int count) = 0;
  virtual bool SetModelSettings(const PropertyValueRecord* in, int count) = 0;
  virtual bool GetChannelSettingCount(int64_t channelId, int* count) = 0;
  virtual bool GetChannelSettings(int64_t channelId, PropertyValueRecord* out,
                                  int count) = 0;
  virtual bool SetChannelSettings(int64_t channelId,
                                  const PropertyValueRecord* in, int count) = 0;

  // Positions 38-39: metadata schemas, allocated and freed by the model.
  virtual bool GetMetadataSchemas(MetadataSchema** out, int* count) = 0;
  virtual bool FreeMetadataSchemas(MetadataSchema** p, int count) = 0;

  // Positions 40-43: callbacks, error text, generic channel type. A metadata
  // callback set with a null context receives nothing.
  virtual bool SetMetadataCallback(MetadataCallback fn, void* context) = 0;
  virtual bool SetNotifyCallback(NotifyCallback fn, void* context) = 0;
  virtual bool GetLastErrorText(char out[257]) = 0;
  virtual bool GetGenericChannelTypeId(char out[257]) = 0;
};

class IPluginModel2 : public IPluginModel1 {
 public:
#if !MDS_ONE_DESTRUCTOR_SLOT
  ~IPluginModel2() override {}
#endif

  // Positions 44-47.
  virtual bool GetGenericChannelTypeName(char out[257]) = 0;
  virtual bool GetNotifyCodeCount(const char* id, int* count) = 0;
  virtual bool GetNotifyCodes(const char* id, int* codes, int count) = 0;
  virtual bool SetModelFlag(bool value) = 0;

#if MDS_ONE_DESTRUCTOR_SLOT
  void* ScalarDeletingDestructor(unsigned flags) override {
    if ((flags & 1u) != 0) {
      delete this;
    } else {
      this->~IPluginModel2();
    }
    return this;
  }
  // After position 47: the host never calls these two slots by number.
  virtual ~IPluginModel2() {}
#endif
};

extern "C" {
// Returns a new, independent model, or null when it cannot be made.
MDS_EXPORT IPluginModel2* MDS_CALL CreatePluginModel();
// Destroys a model, closing it first; false for a null pointer, and inside a
// callback (nothing changed).
MDS_EXPORT bool MDS_CALL ReleasePluginModel(IPluginModel2* model);
}

typedef IPluginModel2*(MDS_CALL* CreatePluginModelFn)();
typedef bool(MDS_CALL* ReleasePluginModelFn)(IPluginModel2*);

#endif  // MDS_PLUGIN_MODEL_H_
