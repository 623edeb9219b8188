// Lets a program's main thread wait for SIGINT or SIGTERM with a time-out,
// without a signal handler: the signals are blocked and taken with
// sigtimedwait. Make it in main before any thread starts, so that every later
// thread inherits the blocked mask; only the main thread calls Wait.
#ifndef TOOLS_STOP_SIGNAL_H_
#define TOOLS_STOP_SIGNAL_H_

#include <signal.h>

#include <cstdint>

class StopSignal {
 public:
  StopSignal();
  ~StopSignal();

  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;

  // Waits up to timeout_ms; true once SIGINT or SIGTERM has arrived (and from
  // then on at once).
  bool Wait(int32_t timeout_ms);
  bool Received() const { return received_ != 0; }
  // The signal taken, 0 before one arrived.
  int ReceivedSignal() const { return received_; }

 private:
  sigset_t stop_set_;
  sigset_t previous_mask_;
  int received_ = 0;
};

#endif  // TOOLS_STOP_SIGNAL_H_
