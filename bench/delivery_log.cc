/*
 * Records what a receiver got under one mutex, and mirrors the message count in an atomic.
 * WaitForMessages polls that atomic and so doesn't contend with the receiving thread, while
 * WaitForNotify and Snapshot take the lock briefly. ClearMessages must come before a stream whose
 * PostIds start again at 1.
 */
#include "bench/delivery_log.h"

#include <chrono>
#include <thread>

#include "bench/bench_message.h"

namespace {

constexpr std::chrono::milliseconds kPollInterval(1);
// Room for the samples of a latency phase, so recording never reallocates.
constexpr size_t kLatencyReserve = 1 << 16;

}  // namespace

DeliveryLog::DeliveryLog(bool keep_latencies)
    : keep_latencies_(keep_latencies) {
  if (keep_latencies_) summary_.latencies_ns.reserve(kLatencyReserve);
}

void DeliveryLog::RecordMessage(const char* text, size_t length) {
  // Stamped before parsing and locking, so that neither adds to the latency.
  const int64_t now = MonotonicNs();
  int64_t sequence = 0;
  int64_t sent_ns = 0;
  const bool readable =
      ReadSequenceAndSentNs(text, length, &sequence, &sent_ns);
  std::lock_guard<std::mutex> hold(mutex_);
  if (!readable) {
    ++summary_.unreadable;
    return;
  }
  // A jump counts once, whatever its size: 5, 9, 10 is one gap. A repeated PostId counts as well.
  if (sequence != last_sequence_ + 1) ++summary_.sequence_gaps;
  last_sequence_ = sequence;
  if (summary_.messages == 0) summary_.first_ns = now;
  summary_.last_ns = now;
  ++summary_.messages;
  if (keep_latencies_) summary_.latencies_ns.push_back(now - sent_ns);
  // Stored while the lock is held, so a Snapshot taken after a waiter sees this count includes the
  // message.
  messages_.store(summary_.messages);
}

void DeliveryLog::RecordNotify(int code) {
  const int64_t now = MonotonicNs();
  std::lock_guard<std::mutex> hold(mutex_);
  notices_.push_back({code, now});
}

void DeliveryLog::ClearMessages() {
  std::lock_guard<std::mutex> hold(mutex_);
  summary_.messages = 0;
  summary_.sequence_gaps = 0;
  summary_.unreadable = 0;
  summary_.first_ns = 0;
  summary_.last_ns = 0;
  summary_.latencies_ns.clear();  // keeps the reserve
  // Makes PostId 1 the expected next one.
  last_sequence_ = 0;
  messages_.store(0);
}

bool DeliveryLog::WaitForMessages(int64_t count, int64_t quiet_ns,
                                  int64_t deadline_ns) const {
  int64_t seen = messages_.load();
  int64_t changed_ns = MonotonicNs();
  while (seen < count) {
    std::this_thread::sleep_for(kPollInterval);
    const int64_t now = MonotonicNs();
    const int64_t current = messages_.load();
    if (current != seen) {
      seen = current;
      changed_ns = now;
    }
    // Tests the count first, so the last message still wins when it arrives just at the deadline.
    if (seen < count && (now - changed_ns >= quiet_ns || now >= deadline_ns)) {
      return false;
    }
  }
  return true;
}

bool DeliveryLog::WaitForNotify(int code, int64_t since_ns, int64_t deadline_ns,
                                int64_t* at_ns) const {
  for (;;) {
    {
      // Released before the sleep below, or RecordNotify would have to wait out the poll interval.
      std::lock_guard<std::mutex> hold(mutex_);
      for (const Notice& notice : notices_) {
        if (notice.code == code && notice.at_ns >= since_ns) {
          *at_ns = notice.at_ns;
          return true;
        }
      }
    }
    if (MonotonicNs() >= deadline_ns) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

DeliveryLog::Summary DeliveryLog::Snapshot() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return summary_;
}
