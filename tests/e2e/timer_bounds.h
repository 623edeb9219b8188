// The plug-in's own timers, taken from its own constants, and the bounds the
// end-to-end tests derive from them with room for a loaded machine.
#ifndef TESTS_E2E_TIMER_BOUNDS_H_
#define TESTS_E2E_TIMER_BOUNDS_H_

#include <cstdint>

#include "plugin/restart_due.h"
#include "veduri/veduri_receiver.h"

namespace e2e {

// A loss is declared after more than kLossSeconds whole seconds.
constexpr double kLossMinSeconds = CVEDURIReceiver::kLossSeconds + 0.5;
constexpr double kLossMaxSeconds = CVEDURIReceiver::kLossSeconds + 4.0;
// Past the loss threshold (at least kLossSeconds + 1) with room to spare.
constexpr int64_t kLossWaitMs = (CVEDURIReceiver::kLossSeconds + 10) * 1000;
// The automatic restart fires more than kRestartDelayMs after its stamp.
constexpr double kRestartMinSeconds = kRestartDelayMs / 1000.0 - 0.5;
constexpr double kRestartMaxSeconds = kRestartDelayMs / 1000.0 + 3.0;
// A stop waits for at most one read time-out and a worker cycle; this bound
// is generous and still far below the loss timer.
constexpr int64_t kStopBoundMs = 3 * CVEDURIReceiver::kSocketTimeoutMs;

}  // namespace e2e

#endif  // TESTS_E2E_TIMER_BOUNDS_H_
