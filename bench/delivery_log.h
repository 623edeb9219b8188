// What one receiving side (a model through its callbacks, or a minimal
// client) got: message count, sequence gaps, latencies, notification codes.
// Owned by the benchmark; Record* from the receiving thread, the rest from
// any thread.
// Not the tests' recording host (tests/fake_host): that one copies every text
// and wakes its waiters on every call, which the figures would then measure;
// this keeps numbers only, and its waits poll, so the receiving thread never
// pays for a wake-up.
#ifndef BENCH_DELIVERY_LOG_H_
#define BENCH_DELIVERY_LOG_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

class DeliveryLog {
 public:
  struct Summary {
    int64_t messages = 0;
    int64_t sequence_gaps = 0;  // PostIds not one more than the previous
    int64_t unreadable = 0;     // without PostId or SentNs
    int64_t first_ns = 0;       // arrival of the first and last message
    int64_t last_ns = 0;
    std::vector<int64_t> latencies_ns;  // arrival minus SentNs
  };

  explicit DeliveryLog(bool keep_latencies);
  DeliveryLog(const DeliveryLog&) = delete;
  DeliveryLog& operator=(const DeliveryLog&) = delete;

  // One message as delivered, stamped now.
  void RecordMessage(const char* text, size_t length);
  void RecordNotify(int code);

  // Forgets the messages (not the codes) before a new phase, whose PostIds
  // start again at 1.
  void ClearMessages();

  int64_t messages() const { return messages_.load(); }
  // Until `count` messages have come; false once none has come for quiet_ns
  // or at the deadline (MonotonicNs). Polls, so that the receiving thread
  // never pays for a wake-up.
  bool WaitForMessages(int64_t count, int64_t quiet_ns,
                       int64_t deadline_ns) const;
  // The first `code` recorded at or after since_ns; false at the deadline.
  bool WaitForNotify(int code, int64_t since_ns, int64_t deadline_ns,
                     int64_t* at_ns) const;

  Summary Snapshot() const;

 private:
  struct Notice {
    int code;
    int64_t at_ns;
  };

  const bool keep_latencies_;
  std::atomic<int64_t> messages_{0};
  mutable std::mutex mutex_;
  Summary summary_;              // guarded by mutex_
  int64_t last_sequence_ = 0;    // guarded by mutex_
  std::vector<Notice> notices_;  // guarded by mutex_
};

#endif  // BENCH_DELIVERY_LOG_H_
