// The soak's judge of what the plug-in delivers: counts in constant memory
// and judges each message as it comes: in stream order (never twice), on the
// channel its number names, framed whole. Fed from the fake host's metadata
// action on the plug-in's threads; the soak reads from its own.
#ifndef TESTS_SOAK_SOAK_TALLY_H_
#define TESTS_SOAK_SOAK_TALLY_H_

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/fake_host/fake_host.h"

struct SoakCounts {
  int64_t delivered = 0;
  int64_t out_of_order = 0;  // a PostId at or below the last one: twice
  int64_t misrouted = 0;     // the message's channel is not the channel's
  int64_t corrupted = 0;     // not one whole frame with a generated PostId
  int64_t unknown_channel = 0;
};

class SoakTally {
 public:
  // Host channel id -> the "<channel>" number it is set to.
  explicit SoakTally(std::map<int64_t, int32_t> channel_numbers);

  SoakTally(const SoakTally&) = delete;
  SoakTally& operator=(const SoakTally&) = delete;

  // One delivered message.
  void Take(const test_host::MetadataCall& call);

  SoakCounts Snapshot() const;
  // Until `count` messages have been delivered; false at the deadline.
  bool WaitForDelivered(int64_t count, int64_t timeout_ms) const;

 private:
  const std::map<int64_t, int32_t> channel_numbers_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  SoakCounts counts_;      // guarded by mutex_
  int64_t last_post_ = 0;  // guarded by mutex_
};

#endif  // TESTS_SOAK_SOAK_TALLY_H_
