/*
 * Records what a model reports through its two callbacks. The callbacks are static, so the context
 * pointer given in Attach leads them back to the host object, which must outlive its registration.
 * One mutex guards both records and the action, and the getters return copies.
 */
#include "plugin/tests/fake_host.h"

#include "plugin/tests/wait_until.h"

namespace plugin_test {

void FakeHost::OnNotify(int64_t model_id, int code, void* context) {
  auto* host = static_cast<FakeHost*>(context);
  std::function<void(int)> action;
  {
    std::lock_guard<std::mutex> lock(host->mutex_);
    host->notify_calls_.push_back({model_id, code, std::this_thread::get_id()});
    // Copied under the lock and run after its release, so the action can call Codes or
    // SetNotifyAction without deadlocking on the non-recursive mutex.
    action = host->notify_action_;
  }
  if (action) action(code);
}

void FakeHost::OnMetadata(int64_t model_id, int64_t channel_id,
                          const char* text, int length, void* context) {
  auto* host = static_cast<FakeHost*>(context);
  std::lock_guard<std::mutex> lock(host->mutex_);
  // Copies exactly length characters; the text needs no terminating zero.
  host->metadata_calls_.push_back(
      {model_id, channel_id, std::string(text, static_cast<size_t>(length)),
       length});
}

void FakeHost::Attach(IPluginModel2* model) {
  model->SetNotifyCallback(&FakeHost::OnNotify, this);
  model->SetMetadataCallback(&FakeHost::OnMetadata, this);
}

std::vector<int> FakeHost::Codes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<int> codes;
  for (const NotifyCall& call : notify_calls_) codes.push_back(call.code);
  return codes;
}

std::vector<NotifyCall> FakeHost::NotifyCalls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return notify_calls_;
}

std::vector<MetadataCall> FakeHost::MetadataCalls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return metadata_calls_;
}

bool FakeHost::WaitForCodes(size_t count) const {
  // Each poll locks briefly inside Codes, leaving callbacks free to record in between.
  return WaitUntil([&] { return Codes().size() >= count; });
}

void FakeHost::SetNotifyAction(std::function<void(int)> action) {
  std::lock_guard<std::mutex> lock(mutex_);
  notify_action_ = std::move(action);
}

}  // namespace plugin_test
