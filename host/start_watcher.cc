#include "host/start_watcher.h"

#include "mds/plugin_model.h"

void StartWatcher::StartFailed(int64_t now_ms) {
  retrying_ = true;
  attempt_seen_ = false;
  attempt_ = 1;
  due_ms_ = now_ms + kRetryDelayMs + kRetryLateMs / 2;
}

std::optional<OutputRecord> StartWatcher::Poll(int state,
                                               const std::string& error_text,
                                               int64_t now_ms) {
  if (!retrying_) return std::nullopt;
  if (state == kModelRunning) {
    retrying_ = false;
    return OutputRecord("retry")
        .Number("attempt", attempt_)
        .Text("outcome", "running");
  }
  if (state == kModelStarting) {
    // Whether an attempt is caught starting depends on the poll, so it prints
    // nothing: it only resynchronises, the next one being due a whole delay
    // after it.
    if (!attempt_seen_) {
      attempt_seen_ = true;
      due_ms_ = now_ms;
    }
    return std::nullopt;
  }
  // Stopped again: a seen attempt has failed; an unseen one has once its
  // time is well past.
  if (!attempt_seen_ && now_ms < due_ms_ + kGraceMs) return std::nullopt;
  OutputRecord record("retry");
  record.Number("attempt", attempt_)
      .Text("outcome", "failed")
      .Text("error", error_text);
  ++attempt_;
  due_ms_ += kRetryDelayMs + kRetryLateMs / 2;
  attempt_seen_ = false;
  return record;
}
