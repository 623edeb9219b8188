/*
 * Blocks SIGINT and SIGTERM so that they stay pending until sigtimedwait takes one, and restores
 * the earlier mask at the end.
 */
#include "tools/stop_signal.h"

#include <pthread.h>

#include <cerrno>
#include <ctime>

StopSignal::StopSignal() {
  sigemptyset(&stop_set_);
  sigaddset(&stop_set_, SIGINT);
  sigaddset(&stop_set_, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_set_, &previous_mask_);
}

StopSignal::~StopSignal() {
  pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
}

bool StopSignal::Wait(int32_t timeout_ms) {
  if (received_ != 0) return true;
  if (timeout_ms < 0) timeout_ms = 0;
  timespec timeout{};
  timeout.tv_sec = timeout_ms / 1000;
  // tv_nsec must stay below one second: 1500 ms becomes 1 s and 500000000 ns.
  timeout.tv_nsec = static_cast<long>(timeout_ms % 1000) * 1000000L;
  int taken = sigtimedwait(&stop_set_, nullptr, &timeout);
  if (taken > 0) received_ = taken;
  return received_ != 0;
}
