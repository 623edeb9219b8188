// An auto-reset event: Signal sets one flag, a wait clears it, and signals
// that arrive before anybody waits collapse into one. Any thread may signal
// or wait. Built on the C++ runtime's mutex and condition rather than APR's:
// a model holds four of them, and an APR pool for each cost more memory than
// everything else the event needs.
#ifndef SYSUTILS_APR_COND_H_
#define SYSUTILS_APR_COND_H_

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace SysUtils {

class AprCond {
 public:
  AprCond();
  AprCond(const AprCond&) = delete;
  AprCond& operator=(const AprCond&) = delete;
  virtual ~AprCond();

  // False only when the event could not be made (then waits return at once).
  bool IsValid() const;
  void Signal();
  // Blocks until signalled, then clears the flag; always true.
  bool Wait();
  // True: the flag was set and has been cleared; false: the time-out passed.
  // A time-out of 0 never blocks.
  bool TimedWait(int64_t timeout_ms);

 private:
  std::mutex mutex_;
  std::condition_variable cond_;
  bool signalled_;  // guarded by mutex_
};

}  // namespace SysUtils

#endif  // SYSUTILS_APR_COND_H_
