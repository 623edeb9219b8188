// One plug-in model driven exactly as a host drives it, through the
// interface table only: callbacks into a DeliveryLog (not the tests' recording
// host, which would add its own cost to every delivery), one plate channel,
// the server address, open, start, stop, close, release. Owned by the
// benchmark; its operations may be called from any host thread, one at a
// time per model.
#ifndef BENCH_HOST_MODEL_H_
#define BENCH_HOST_MODEL_H_

#include <cstdint>
#include <string>

#include "bench/delivery_log.h"
#include "host/plugin_library.h"
#include "mds/plugin_model.h"

class HostModel {
 public:
  static constexpr int64_t kChannelId = 1;

  // REQUIRES: library and log outlive the model.
  HostModel(const PluginLibrary* library, int64_t model_id, DeliveryLog* log);
  // Closes (if open) and releases the model.
  ~HostModel();

  HostModel(const HostModel&) = delete;
  HostModel& operator=(const HostModel&) = delete;

  // Creates and opens the model with one channel answering to the message
  // channel number global_id, served by 127.0.0.1:port; false with the step
  // that failed in *error.
  bool Prepare(uint16_t port, int32_t global_id, std::string* error);

  bool Start(bool wait) {
    return model_ != nullptr && model_->StartModel(wait);
  }
  bool Stop(bool wait) { return model_ != nullptr && model_->StopModel(wait); }
  int State() const;
  bool Close();
  std::string LastError() const;

 private:
  static void OnMetadata(int64_t model_id, int64_t channel_id, const char* text,
                         int length, void* context);
  static void OnNotify(int64_t model_id, int code, void* context);

  const PluginLibrary* const library_;
  const int64_t model_id_;
  DeliveryLog* const log_;
  IPluginModel2* model_ = nullptr;
  bool opened_ = false;
};

#endif  // BENCH_HOST_MODEL_H_
