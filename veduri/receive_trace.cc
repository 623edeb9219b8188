/*
 * Counts what becomes of messages and connections and writes it as trace lines. The event methods
 * raise their counts before they write, so a line that is held back or cannot be made leaves the
 * totals right. The summary line comes after each connection attempt, then from Pass when a count
 * has changed and enough time has gone by, and a last time from Stopped. Nothing here takes a
 * lock, so calls must not overlap.
 */
#include "veduri/receive_trace.h"

#include <cstdio>
#include <new>
#include <utility>

#include "sysutils/tick_count.h"
#include "tunables/tunables.h"

namespace {

// Ids and numbers as text, comma-separated; "-" for none.
template <typename T>
std::string ListText(const std::vector<T>& values) {
  if (values.empty()) return "-";
  std::string text;
  for (const T& value : values) {
    if (!text.empty()) text += ',';
    text += std::to_string(value);
  }
  return text;
}

}  // namespace

// Tells Pass and Stopped whether there is anything new to write; a new count has to be added here
// too, or a change in it alone would go unnoticed.
bool ReceiveCounts::operator==(const ReceiveCounts& o) const {
  return received == o.received && delivered == o.delivered &&
         unrouted == o.unrouted && last_unrouted == o.last_unrouted &&
         unaddressed == o.unaddressed && keep_alives == o.keep_alives &&
         losses == o.losses && reconnections == o.reconnections;
}

std::unique_ptr<ReceiveTrace> ReceiveTrace::FromEnvironment() {
  std::unique_ptr<SysUtils::Trace> trace =
      SysUtils::Trace::FromEnvironment(KindNames());
  // Null stands for a trace that is switched off; the model tests for it before each call.
  if (trace == nullptr) return nullptr;
  return std::make_unique<ReceiveTrace>(std::move(trace));
}

std::vector<std::string> ReceiveTrace::KindNames() {
  return {"message", "no-channel", "unaddressed", "keep-alive"};
}

ReceiveTrace::ReceiveTrace(std::unique_ptr<SysUtils::Trace> trace)
    : trace_(std::move(trace)), counts_at_ms_(SysUtils::MonotonicMs()) {}

void ReceiveTrace::Attempt(bool again, const std::string& host,
                           const std::string& address, uint16_t port,
                           SysUtils::Status status) {
  // Only a repeated attempt that succeeds counts; the first connection and failed attempts show in
  // their lines alone.
  if (again && status == SysUtils::kSuccess) ++counts_.reconnections;
  // A line whose text cannot be made is left out; the counts stay right.
  try {
    trace_->Line("%s host=\"%s\" address=%s port=%u: status %d (%s)",
                 again ? "reconnect" : "connect", host.c_str(),
                 address.empty() ? "-" : address.c_str(),
                 static_cast<unsigned>(port), static_cast<int>(status),
                 status == SysUtils::kSuccess ? "connected"
                                              : SysUtils::StatusText(status));
  } catch (const std::bad_alloc&) {
  }
  // From the first attempt on, a reader of the counts has them.
  WriteCounts();
}

void ReceiveTrace::Lost(SysUtils::Status failure) {
  ++counts_.losses;
  try {
    trace_->Line(
        "connection lost: reads failed for more than %lld s, the last with "
        "status %d (%s)",
        static_cast<long long>(Tunables::kLossSeconds),
        static_cast<int>(failure), SysUtils::StatusText(failure));
  } catch (const std::bad_alloc&) {
  }
}

void ReceiveTrace::KeepAlive() {
  ++counts_.keep_alives;
  trace_->Limited(kKeepAlive, "keep-alive");
}

void ReceiveTrace::Routed(int32_t number, const std::vector<int64_t>& targets,
                          const std::vector<int32_t>& answered) {
  // Each message raises received and just one of delivered, unrouted or, in Unaddressed,
  // unaddressed, so those three add up to received. A message taken by three channels is one
  // delivered, not three.
  ++counts_.received;
  if (targets.empty()) {
    ++counts_.unrouted;
    counts_.last_unrouted = number;
  } else {
    ++counts_.delivered;
  }
  try {
    if (targets.empty()) {
      trace_->Limited(kUnrouted,
                      "message channel=%d taken by no channel (the channels "
                      "answer to %s)",
                      static_cast<int>(number), ListText(answered).c_str());
    } else {
      trace_->Limited(kRouted, "message channel=%d taken by host channels %s",
                      static_cast<int>(number), ListText(targets).c_str());
    }
  } catch (const std::bad_alloc&) {
  }
}

void ReceiveTrace::Unaddressed() {
  ++counts_.received;
  ++counts_.unaddressed;
  trace_->Limited(kUnaddressed,
                  "message without <channel> or <PostId>: taken by no channel");
}

void ReceiveTrace::Pass() {
  trace_->Expire();
  // Changes inside the interval are gathered: 50 messages in a burst lead to one summary line
  // here, not 50.
  if (counts_ != written_ &&
      SysUtils::MonotonicMs() - counts_at_ms_ >= kCountsEveryMs) {
    WriteCounts();
  }
}

void ReceiveTrace::Stopped() {
  trace_->Expire();
  // No interval check here, so changes since the last summary are still written at the end.
  if (counts_ != written_) WriteCounts();
}

void ReceiveTrace::WriteCounts() {
  // The copy and the time are taken together, so the next Pass measures both change and interval
  // from this line.
  written_ = counts_;
  counts_at_ms_ = SysUtils::MonotonicMs();
  // The longest value, "-2147483648", needs 12 bytes with its end mark. The "-" stays until a
  // message goes unrouted, which tells "none yet" from channel 0.
  char last[16] = "-";
  if (counts_.unrouted != 0) {
    std::snprintf(last, sizeof(last), "%d",
                  static_cast<int>(counts_.last_unrouted));
  }
  trace_->Line(
      "counts received=%lld delivered=%lld unrouted=%lld last_unrouted=%s "
      "unaddressed=%lld keepalives=%lld losses=%lld reconnections=%lld",
      static_cast<long long>(counts_.received),
      static_cast<long long>(counts_.delivered),
      static_cast<long long>(counts_.unrouted), last,
      static_cast<long long>(counts_.unaddressed),
      static_cast<long long>(counts_.keep_alives),
      static_cast<long long>(counts_.losses),
      static_cast<long long>(counts_.reconnections));
}
