// The one stand-in for the host's side of the two callbacks, shared by the
// model tests, the end-to-end tests and the soak: records every metadata call
// and every notify code, with the calling thread and the arrival time, and can
// act inside a callback as a host would. Thread-safe: the calls arrive on the
// plug-in's worker and receiver threads; tests read and wait on their own.
#ifndef TESTS_FAKE_HOST_FAKE_HOST_H_
#define TESTS_FAKE_HOST_FAKE_HOST_H_

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mds/plugin_model.h"

namespace test_host {

using Clock = std::chrono::steady_clock;

struct MetadataCall {
  int64_t model_id = 0;
  int64_t channel_id = 0;
  std::string text;  // the `length` bytes the callback was given
  int length = 0;
  std::thread::id thread;
  Clock::time_point at;
};

struct NotifyCall {
  int64_t model_id = 0;
  int code = 0;
  std::thread::id thread;
  Clock::time_point at;
};

class FakeHost {
 public:
  // What the host keeps of the metadata calls: every call (the tests), or
  // only their number (a soak, whose memory must not grow with traffic).
  // Notify calls are always kept; actions see every call either way.
  enum class Keep { kEveryCall, kCountOnly };

  // Long enough for a loaded machine or wine; only a failing check waits so
  // long.
  static constexpr int64_t kCodeWaitMs = 10000;

  explicit FakeHost(Keep keep = Keep::kEveryCall) : keep_(keep) {}
  FakeHost(const FakeHost&) = delete;
  FakeHost& operator=(const FakeHost&) = delete;

  // The callbacks to register, with this host as the context.
  static void OnMetadata(int64_t model_id, int64_t channel_id, const char* text,
                         int length, void* context);
  static void OnNotify(int64_t model_id, int code, void* context);
  // Registers both callbacks with this host as their context.
  void Attach(IPluginModel2* model);

  // Run inside the callback, on the plug-in's thread, after the call has been
  // recorded and outside the host's lock. Empty: no action.
  void SetMetadataAction(std::function<void(const MetadataCall&)> action);
  void SetNotifyAction(std::function<void(const NotifyCall&)> action);

  std::vector<MetadataCall> Metadata() const;  // empty with kCountOnly
  size_t MetadataCount() const;
  std::vector<NotifyCall> Notifications() const;
  // A snapshot, for rules over a whole sequence; a test compares codes
  // through AwaitCodes, since a start's or a stop's code may follow the call.
  std::vector<int> Codes() const;
  size_t CodeCount(int code) const;

  // Empty when the host has received exactly `expected`, after waiting up to
  // timeout_ms for that many codes; otherwise what was expected and the codes
  // seen. With nothing expected it compares at once.
  std::string AwaitCodes(const std::vector<int>& expected,
                         int64_t timeout_ms = kCodeWaitMs) const;

  // Each waits until its condition holds; false when timeout_ms passes first.
  bool WaitForMetadata(size_t count, int64_t timeout_ms) const;
  bool WaitForCodes(size_t count, int64_t timeout_ms) const;
  bool WaitForCode(int code, size_t occurrences, int64_t timeout_ms) const;
  // Until a metadata call with exactly this text has arrived for the channel.
  bool WaitForText(int64_t channel_id, const std::string& text,
                   int64_t timeout_ms) const;

 private:
  template <typename Predicate>
  bool WaitUntil(Predicate predicate, int64_t timeout_ms) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                             predicate);
  }
  size_t CodeCountLocked(int code) const;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  const Keep keep_;
  std::vector<MetadataCall> metadata_;     // guarded by mutex_
  size_t metadata_count_ = 0;              // guarded by mutex_
  std::vector<NotifyCall> notifications_;  // guarded by mutex_
  std::function<void(const MetadataCall&)> metadata_action_;  // by mutex_
  std::function<void(const NotifyCall&)> notify_action_;      // by mutex_
};

}  // namespace test_host

#endif  // TESTS_FAKE_HOST_FAKE_HOST_H_
