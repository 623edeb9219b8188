#include "tests/fake_host/fake_host.h"

#include <utility>

namespace test_host {

void FakeHost::OnMetadata(int64_t model_id, int64_t channel_id,
                          const char* text, int length, void* context) {
  auto* host = static_cast<FakeHost*>(context);
  MetadataCall call;
  call.model_id = model_id;
  call.channel_id = channel_id;
  // A null text or a length of zero or less leaves the recorded text empty; the raw length is
  // still stored below.
  if (text != nullptr && length > 0) {
    call.text.assign(text, static_cast<size_t>(length));
  }
  call.length = length;
  call.thread = std::this_thread::get_id();
  call.at = Clock::now();
  std::function<void(const MetadataCall&)> action;
  {
    std::lock_guard<std::mutex> lock(host->mutex_);
    if (host->keep_ == Keep::kEveryCall) host->metadata_.push_back(call);
    ++host->metadata_count_;
    // Copied under the lock and called after its release, so the action may use this host's own
    // methods without deadlock, and a concurrent SetMetadataAction cannot replace it in mid-call.
    action = host->metadata_action_;
  }
  host->changed_.notify_all();
  if (action) action(call);
}

void FakeHost::OnNotify(int64_t model_id, int code, void* context) {
  auto* host = static_cast<FakeHost*>(context);
  NotifyCall call;
  call.model_id = model_id;
  call.code = code;
  call.thread = std::this_thread::get_id();
  call.at = Clock::now();
  std::function<void(const NotifyCall&)> action;
  {
    std::lock_guard<std::mutex> lock(host->mutex_);
    host->notifications_.push_back(call);
    action = host->notify_action_;
  }
  host->changed_.notify_all();
  if (action) action(call);
}

// Passes a raw pointer to this host, so the host must stay alive as long as the model can still
// call back.
void FakeHost::Attach(IPluginModel2* model) {
  model->SetNotifyCallback(&FakeHost::OnNotify, this);
  model->SetMetadataCallback(&FakeHost::OnMetadata, this);
}

void FakeHost::SetMetadataAction(
    std::function<void(const MetadataCall&)> action) {
  std::lock_guard<std::mutex> lock(mutex_);
  metadata_action_ = std::move(action);
}

void FakeHost::SetNotifyAction(std::function<void(const NotifyCall&)> action) {
  std::lock_guard<std::mutex> lock(mutex_);
  notify_action_ = std::move(action);
}

std::vector<MetadataCall> FakeHost::Metadata() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return metadata_;
}

size_t FakeHost::MetadataCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return metadata_count_;
}

std::vector<NotifyCall> FakeHost::Notifications() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return notifications_;
}

std::vector<int> FakeHost::Codes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<int> codes;
  for (const NotifyCall& call : notifications_) codes.push_back(call.code);
  return codes;
}

size_t FakeHost::CodeCount(int code) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return CodeCountLocked(code);
}

// The caller must already hold mutex_, which is not recursive: CodeCount locks it first, and
// WaitUntil evaluates its predicate with it held.
size_t FakeHost::CodeCountLocked(int code) const {
  size_t count = 0;
  for (const NotifyCall& call : notifications_) {
    if (call.code == code) ++count;
  }
  return count;
}

std::string FakeHost::AwaitCodes(const std::vector<int>& expected,
                                 int64_t timeout_ms) const {
  WaitForCodes(expected.size(), timeout_ms);
  const std::vector<int> seen = Codes();
  if (seen == expected) return std::string();
  auto list = [](const std::vector<int>& codes) {
    std::string text = "{";
    for (size_t i = 0; i < codes.size(); ++i) {
      text += (i == 0 ? "" : ", ") + std::to_string(codes[i]);
    }
    return text + "}";
  };
  return "expected codes " + list(expected) + " within " +
         std::to_string(timeout_ms) + " ms, saw " + list(seen);
}

bool FakeHost::WaitForMetadata(size_t count, int64_t timeout_ms) const {
  return WaitUntil([&] { return metadata_count_ >= count; }, timeout_ms);
}

bool FakeHost::WaitForCodes(size_t count, int64_t timeout_ms) const {
  return WaitUntil([&] { return notifications_.size() >= count; }, timeout_ms);
}

bool FakeHost::WaitForCode(int code, size_t occurrences,
                           int64_t timeout_ms) const {
  return WaitUntil([&] { return CodeCountLocked(code) >= occurrences; },
                   timeout_ms);
}

bool FakeHost::WaitForText(int64_t channel_id, const std::string& text,
                           int64_t timeout_ms) const {
  // Searches the stored calls, so it needs Keep::kEveryCall; with kCountOnly nothing is stored and
  // the wait runs to its time-out.
  return WaitUntil(
      [&] {
        for (const MetadataCall& call : metadata_) {
          if (call.channel_id == channel_id && call.text == text) return true;
        }
        return false;
      },
      timeout_ms);
}

}  // namespace test_host
