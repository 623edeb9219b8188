/*
 * Runs a watcher thread that aborts the whole process unless the destructor sets done_ before the
 * time-out.
 */
#include "tests/e2e/hang_guard.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace e2e {

HangGuard::HangGuard(std::string what, int64_t timeout_ms)
    : what_(std::move(what)), timeout_ms_(timeout_ms) {
  watcher_ = std::thread(&HangGuard::Watch, this);
}

HangGuard::~HangGuard() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
  }
  done_changed_.notify_all();
  watcher_.join();
}

void HangGuard::Watch() {
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate is tested before the first wait, so a done_ set before the watcher gets here
  // still ends it at once.
  if (done_changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms_),
                             [this] { return done_; })) {
    return;
  }
  std::fprintf(stderr, "HANG: %s did not return within %lld ms\n",
               what_.c_str(), static_cast<long long>(timeout_ms_));
  std::fflush(stderr);
  std::abort();
}

}  // namespace e2e
