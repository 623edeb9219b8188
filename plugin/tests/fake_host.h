// A stand-in for the host's two callbacks: records every code and every
// metadata call, and can act inside the notify callback as a host would.
// Thread-safe: the callbacks arrive on the model's worker and delivery threads.
#ifndef PLUGIN_TESTS_FAKE_HOST_H_
#define PLUGIN_TESTS_FAKE_HOST_H_

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mds/plugin_model.h"

namespace plugin_test {

struct NotifyCall {
  int64_t model_id;
  int code;
  std::thread::id thread;
};

struct MetadataCall {
  int64_t model_id;
  int64_t channel_id;
  std::string text;
  int length;
};

class FakeHost {
 public:
  FakeHost() = default;
  FakeHost(const FakeHost&) = delete;
  FakeHost& operator=(const FakeHost&) = delete;

  static void OnNotify(int64_t model_id, int code, void* context);
  static void OnMetadata(int64_t model_id, int64_t channel_id, const char* text,
                         int length, void* context);

  // Registers both callbacks with this host as their context.
  void Attach(IPluginModel2* model);

  std::vector<int> Codes() const;
  std::vector<NotifyCall> NotifyCalls() const;
  std::vector<MetadataCall> MetadataCalls() const;
  // Waits until `count` codes have arrived.
  bool WaitForCodes(size_t count) const;

  // Runs inside the notify callback, on the calling thread, after recording.
  void SetNotifyAction(std::function<void(int code)> action);

 private:
  mutable std::mutex mutex_;
  std::vector<NotifyCall> notify_calls_;
  std::vector<MetadataCall> metadata_calls_;
  std::function<void(int)> notify_action_;
};

}  // namespace plugin_test

#endif  // PLUGIN_TESTS_FAKE_HOST_H_
