// An auto-reset event: Signal sets one flag, a wait clears it, and signals
// that arrive before anybody waits collapse into one. Any thread may signal
// or wait.
#ifndef SYSUTILS_APR_COND_H_
#define SYSUTILS_APR_COND_H_

#include <cstdint>

#include "sysutils/apr_object.h"

struct apr_thread_mutex_t;
struct apr_thread_cond_t;

namespace SysUtils {

class AprCond : public AprObject {
 public:
  AprCond();
  ~AprCond() override;

  // False only when the event could not be made (then waits return at once).
  bool IsValid() const;

  void Signal();
  // Blocks until signalled, then clears the flag; always true.
  bool Wait();
  // True: the flag was set and has been cleared; false: the time-out passed.
  // A time-out of 0 never blocks.
  bool TimedWait(int64_t timeout_ms);

 private:
  apr_thread_mutex_t* mutex_;
  apr_thread_cond_t* cond_;
  bool signalled_;  // guarded by mutex_
};

}  // namespace SysUtils

#endif  // SYSUTILS_APR_COND_H_
