// Drives one plug-in model the way a host does: id and callbacks, settings,
// channels, open and start; and on destruction stop, close and release, in
// that order. Owns the model. Called from one thread (the model's callbacks
// arrive on the plug-in's own threads).
#ifndef HOST_MODEL_SESSION_H_
#define HOST_MODEL_SESSION_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/host_options.h"
#include "mds/plugin_model.h"

using Setting = std::pair<std::string, std::string>;

class ModelSession {
 public:
  static constexpr const char* kPlateChannelType = "ID_VED_URI_CH_PLATE";
  static constexpr const char* kGlobalIdSetting = "VedUriEditGlobalID";

  // REQUIRES: model and release not null; release is the library's
  // ReleasePluginModel.
  ModelSession(IPluginModel2* model, ReleasePluginModelFn release);
  ~ModelSession();

  ModelSession(const ModelSession&) = delete;
  ModelSession& operator=(const ModelSession&) = delete;

  IPluginModel2* model() const { return model_; }
  bool opened() const { return opened_; }

  // SetModelId, then both callbacks with the same context.
  bool Register(int64_t model_id, MetadataCallback on_metadata,
                NotifyCallback on_notify, void* context, std::string* error);
  // One setting at a time, in order; false at the first one the model does
  // not have or refuses.
  bool ApplySettings(const std::vector<Setting>& settings, std::string* error);
  // Adds each channel under the model id with the plate channel type, then
  // stores its global id among the channel's other settings.
  bool AddChannels(const std::vector<ChannelOption>& channels,
                   std::string* error);
  // OpenModel, then StartModel(true); on failure *error holds the model's
  // last error text, and the model, left open, retries by itself.
  bool Start(std::string* error);
  // StopModel(true), then CloseModel; once, and only after an open.
  void Stop();

  // GetModelState; -1 when the model does not answer.
  int State() const;
  std::string LastErrorText() const;

  std::vector<Setting> ModelSettings() const;
  std::vector<Setting> ChannelSettings(int64_t channel_id) const;

 private:
  IPluginModel2* const model_;
  const ReleasePluginModelFn release_;
  int64_t model_id_ = 0;
  bool opened_ = false;
};

#endif  // HOST_MODEL_SESSION_H_
