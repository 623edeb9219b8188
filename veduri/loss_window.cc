#include "veduri/loss_window.h"

#include <utility>

namespace {

constexpr uint64_t kMsPerSecond = 1000;

}  // namespace

LossWindow::LossWindow(Clock clock)
    : clock_(std::move(clock)),
      line_(LineState::kConnected),
      last_good_ms_(clock_()) {}

void LossWindow::Good() {
  line_ = LineState::kConnected;
  last_good_ms_ = clock_();
}

bool LossWindow::Failed(uint64_t began_ms) {
  // A quiet line closed mid-read still gets its whole window.
  if (line_ == LineState::kConnected) last_good_ms_ = clock_();
  line_ = LineState::kFailing;
  // A read that began before the window did cannot end it.
  if (began_ms <= last_good_ms_) return false;
  if ((began_ms - last_good_ms_) / kMsPerSecond <=
      static_cast<uint64_t>(kLossSeconds)) {
    return false;
  }
  last_good_ms_ = began_ms;
  return true;
}
