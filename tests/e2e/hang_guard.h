// Ends the test program with a message when the scope it guards does not
// finish in time: a deadlock in the plug-in would otherwise surface only as
// the test runner's time-out. Lives on the test's thread; its watcher thread
// is joined by the destructor.
#ifndef TESTS_E2E_HANG_GUARD_H_
#define TESTS_E2E_HANG_GUARD_H_

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace e2e {

class HangGuard {
 public:
  HangGuard(std::string what, int64_t timeout_ms);
  ~HangGuard();

  HangGuard(const HangGuard&) = delete;
  HangGuard& operator=(const HangGuard&) = delete;

 private:
  void Watch();

  const std::string what_;
  const int64_t timeout_ms_;
  std::mutex mutex_;
  std::condition_variable done_changed_;
  bool done_ = false;  // guarded by mutex_
  std::thread watcher_;
};

}  // namespace e2e

#endif  // TESTS_E2E_HANG_GUARD_H_
