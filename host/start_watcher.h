// Follows a model whose start failed while it retries by itself, and says
// in one line what became of each retry, in the same words whether or not
// the poll caught the attempt starting. The model tells a host nothing about
// a failed attempt, so a failed one is reported once its time on the model's
// retry schedule has passed without it running. One thread (the stand-in's
// main).
#ifndef HOST_START_WATCHER_H_
#define HOST_START_WATCHER_H_

#include <cstdint>
#include <optional>
#include <string>

#include "host/output_record.h"
#include "tunables/tunables.h"

class StartWatcher {
 public:
  // The model's automatic restart comes this long after the last attempt.
  static constexpr int64_t kRetryDelayMs = Tunables::kRestartDelayMs;
  // Its worker looks once a cycle, so an attempt comes up to this late.
  static constexpr int64_t kRetryLateMs = Tunables::kWorkerCycleMs;
  // How long past its due time a retry counts as failed.
  static constexpr int64_t kGraceMs = 1500;

  // The start that failed at now_ms with the model's error text.
  void StartFailed(int64_t now_ms);

  // The model's state and error text at now_ms; a record to print, if any.
  std::optional<OutputRecord> Poll(int state, const std::string& error_text,
                                   int64_t now_ms);

  bool retrying() const { return retrying_; }

 private:
  bool retrying_ = false;
  bool attempt_seen_ = false;  // the state showed the current attempt
  int64_t attempt_ = 0;        // number of the retry expected next
  int64_t due_ms_ = 0;         // when that retry should start
};

#endif  // HOST_START_WATCHER_H_
