// The frames a test had the server write, each known by its unique PostId,
// checked against what the host received for one channel: nothing that had
// to arrive is missing, nothing arrives twice, out of stream order, or
// different from what was written. Thread-safe: a sender thread records
// while the test thread checks.
#ifndef TESTS_E2E_FRAME_LEDGER_H_
#define TESTS_E2E_FRAME_LEDGER_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/fake_host/fake_host.h"

namespace e2e {

// The text of the first "<PostId>" element of a frame; empty when it has
// none.
std::string PostIdOf(const std::string& frame);

struct LedgerReport {
  size_t delivered = 0;                   // calls for the channel
  std::vector<std::string> missing;       // had to arrive, did not
  std::vector<std::string> duplicated;    // arrived more than once
  std::vector<std::string> corrupted;     // text unlike any frame written
  std::vector<std::string> out_of_order;  // arrived before an earlier frame

  bool Clean() const {
    return missing.empty() && duplicated.empty() && corrupted.empty() &&
           out_of_order.empty();
  }
  // A few of each kind of problem, for a failure message.
  std::string Describe() const;
};

class FrameLedger {
 public:
  FrameLedger() = default;
  FrameLedger(const FrameLedger&) = delete;
  FrameLedger& operator=(const FrameLedger&) = delete;

  // A frame written to the server's clients, in stream order. must_arrive:
  // some live connection took all of it, so the host has to receive it.
  // REQUIRES: the frame's PostId is unique among recorded frames.
  void Record(const std::string& frame, bool must_arrive);

  size_t MustArriveCount() const;
  // The frames that must arrive, in stream order.
  std::vector<std::string> MustArrive() const;

  // Judges the calls that reached channel_id.
  LedgerReport Check(const std::vector<test_host::MetadataCall>& calls,
                     int64_t channel_id) const;

 private:
  struct Entry {
    std::string frame;
    size_t order = 0;
    bool must_arrive = false;
  };

  mutable std::mutex mutex_;
  std::map<std::string, Entry> by_post_id_;  // guarded by mutex_
  std::vector<std::string> order_;           // post ids; guarded by mutex_
};

}  // namespace e2e

#endif  // TESTS_E2E_FRAME_LEDGER_H_
