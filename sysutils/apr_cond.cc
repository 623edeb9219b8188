#include "sysutils/apr_cond.h"

#include <chrono>

namespace SysUtils {

AprCond::AprCond() : signalled_(false) {}

AprCond::~AprCond() {}

bool AprCond::IsValid() const { return true; }

void AprCond::Signal() {
  std::lock_guard<std::mutex> lock(mutex_);
  signalled_ = true;
  cond_.notify_one();
}

bool AprCond::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!signalled_) cond_.wait(lock);
  signalled_ = false;
  return true;
}

bool AprCond::TimedWait(int64_t timeout_ms) {
  // Clamped so that the clock's "now + time-out" cannot overflow.
  constexpr int64_t kMaxMs = int64_t{1} << 40;  // about 35 years
  std::unique_lock<std::mutex> lock(mutex_);
  const std::chrono::milliseconds timeout(
      timeout_ms > kMaxMs ? kMaxMs : (timeout_ms > 0 ? timeout_ms : 0));
  bool timed_out = timeout_ms <= 0 && !signalled_;
  // Every wake-up that finds the flag clear starts a full new time-out.
  while (!signalled_ && !timed_out) {
    timed_out = cond_.wait_for(lock, timeout) == std::cv_status::timeout;
  }
  // A signal that comes as the time-out ends stays set for the next wait.
  const bool taken = signalled_ && !timed_out;
  if (taken) signalled_ = false;
  return taken;
}

}  // namespace SysUtils
