// An auto-reset event: Signal sets one flag, a wait clears it, and signals
// that arrive before anybody waits collapse into one. Any thread may signal
// or wait. An event lives in its owner's pool (a model holds several, and a
// pool each cost more than everything else they need) or, made without one,
// in a pool of its own. Timed waits follow the monotonic clock: a step of the
// wall clock neither shortens nor lengthens them. The flag sits under a
// mutex and a condition of the platform's file: pthreads on a monotonic
// clock in unix/ (APR's would wait by the wall clock), APR's own in win32/.
#ifndef SYSUTILS_APR_COND_H_
#define SYSUTILS_APR_COND_H_

#include <cstdint>
#include <memory>

#include "sysutils/apr_pool.h"

struct apr_pool_t;

namespace SysUtils {

class AprCond {
 public:
  AprCond();
  // Made in pool, which must outlive the event and is not used by another
  // thread while the event is made or destroyed.
  explicit AprCond(AprPool* pool);
  AprCond(const AprCond&) = delete;
  AprCond& operator=(const AprCond&) = delete;
  virtual ~AprCond();

  // False only when the event could not be made (then waits return at once).
  bool IsValid() const;
  void Signal();
  // Blocks until signalled, then clears the flag; true unless invalid.
  bool Wait();
  // True: the flag was set and has been cleared; false: the time-out passed.
  // A time-out of 0 or less never blocks.
  bool TimedWait(int64_t timeout_ms);

 private:
  // The platform's lock, condition and flag, in the pool.
  struct Native;

  // Leaves native_ null when the parts cannot be made.
  void Create(apr_pool_t* pool);

  std::unique_ptr<AprPool> own_pool_;  // only when made without a pool
  Native* native_;
};

}  // namespace SysUtils

#endif  // SYSUTILS_APR_COND_H_
