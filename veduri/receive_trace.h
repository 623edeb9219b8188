// What one model's receiver and routing tell the integrator's trace: each
// connection attempt and its result, each loss, each message's channel
// number and the channels that took it, and running counts. Exists only while
// VEDURIMDS_TRACE is on. Owned by the model; its connection attempts come
// from the thread that opens the receiver while no receiver thread runs,
// everything else from the receiver thread.
#ifndef VEDURI_RECEIVE_TRACE_H_
#define VEDURI_RECEIVE_TRACE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sysutils/status.h"
#include "sysutils/trace.h"
#include "tunables/tunables.h"

// The counts line's figures; receiver thread only.
struct ReceiveCounts {
  int64_t received = 0;   // messages handed to routing (no keep-alives)
  int64_t delivered = 0;  // of those, taken by at least one channel
  int64_t unrouted = 0;   // with a number no channel takes
  int32_t last_unrouted = 0;
  int64_t unaddressed = 0;  // without "<channel>" or "<PostId>"
  int64_t keep_alives = 0;
  int64_t losses = 0;
  int64_t reconnections = 0;  // successful attempts after a loss

  bool operator==(const ReceiveCounts& o) const;
  bool operator!=(const ReceiveCounts& o) const { return !(*this == o); }
};

class ReceiveTrace {
 public:
  // The per-message kinds the trace limits, in its kind numbering.
  enum Kind : size_t { kRouted, kUnrouted, kUnaddressed, kKeepAlive, kKinds };
  // A counts line at most this often while they change.
  static constexpr uint64_t kCountsEveryMs = Tunables::kTraceCountsEveryMs;

  // Null when the trace is off.
  static std::unique_ptr<ReceiveTrace> FromEnvironment();
  explicit ReceiveTrace(std::unique_ptr<SysUtils::Trace> trace);
  ReceiveTrace(const ReceiveTrace&) = delete;
  ReceiveTrace& operator=(const ReceiveTrace&) = delete;

  // The kind names, in Kind order, that the trace's counts of left-out
  // lines use.
  static std::vector<std::string> KindNames();

  // again: a reconnection after a loss, not the start's connection.
  void Attempt(bool again, const std::string& host, const std::string& address,
               uint16_t port, SysUtils::Status status);
  // failure: the read status that ended the loss window.
  void Lost(SysUtils::Status failure);
  void KeepAlive();
  // targets: the host channels that took the message; answered: when none
  // did, the numbers the channels answer to.
  void Routed(int32_t number, const std::vector<int64_t>& targets,
              const std::vector<int32_t>& answered);
  void Unaddressed();
  // Once per receive pass: the limiter's counts and a due counts line.
  void Pass();
  // The receiver thread ends: the counts as they stand, unless the last
  // counts line has them.
  void Stopped();

  const ReceiveCounts& Counts() const { return counts_; }

 private:
  void WriteCounts();

  const std::unique_ptr<SysUtils::Trace> trace_;
  ReceiveCounts counts_;
  ReceiveCounts written_;  // as of the last counts line
  uint64_t counts_at_ms_;
};

#endif  // VEDURI_RECEIVE_TRACE_H_
