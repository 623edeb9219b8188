/*
 * Runs a local server whose connections fail on a schedule: a thread repeats a list of phases,
 * each taking one step such as closing or refusing and then holding while plate frames go out. A
 * hold ends by time, or in driven mode when NextPhase is called. The mutex guards the stop flag,
 * the hold counters and the step counts, and one condition variable serves both directions between
 * the thread and its callers.
 */
#include "tests/e2e/flapping_server.h"

#include <chrono>
#include <cstdio>
#include <exception>

#include "tests/e2e/lpr_texts.h"

namespace e2e {
namespace {

using SteadyClock = std::chrono::steady_clock;

size_t StepIndex(FlapStep step) { return static_cast<size_t>(step); }

}  // namespace

const char* FlapStepName(FlapStep step) {
  switch (step) {
    case FlapStep::kAccept:
      return "accept";
    case FlapStep::kRefuse:
      return "refuse";
    case FlapStep::kClose:
      return "close";
    case FlapStep::kReset:
      return "reset";
    case FlapStep::kHalfClose:
      return "half-close";
  }
  return "?";
}

// Port 0 asks the system for a free port.
FlappingServer::FlappingServer(FlappingOptions options)
    : options_(std::move(options)) {
  SubstituteServerOptions server_options;
  server_options.address = "127.0.0.1";
  server_options.port = 0;
  server_ = std::make_unique<SubstituteServer>(server_options);
}

FlappingServer::~FlappingServer() {
  // The thread uses the server, so it has to be joined before the server stops.
  StopFlapping();
  server_->Stop();
}

bool FlappingServer::Start(std::string* error) {
  if (!server_->Start(error)) return false;
  thread_ = std::thread(&FlappingServer::Run, this);
  return true;
}

// The flag is set under the mutex so that a waiter cannot miss it between its check and its sleep.
// The joinable test allows repeated calls, and calls where Start failed or never ran.
void FlappingServer::StopFlapping() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  stop_changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

// With hold 1 running, the target becomes 1: the thread sees one hold ended, moves on, and this
// returns once hold 2 has begun. Phases with no hold time are not counted, so they are passed on
// the way. Without driven mode no hold is counted, and the wait lasts until the flapping is
// stopped.
void FlappingServer::NextPhase() {
  std::unique_lock<std::mutex> lock(mutex_);
  const int64_t target = ++holds_ended_;
  stop_changed_.notify_all();
  stop_changed_.wait(lock, [&] { return stop_ || holds_begun_ > target; });
}

int64_t FlappingServer::StepsTaken(FlapStep step) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return steps_[StepIndex(step)];
}

void FlappingServer::Run() {
  try {
    bool go_on = !options_.phases.empty();
    while (go_on) {
      for (const FlapPhase& phase : options_.phases) {
        TakeStep(phase.step);
        if (!HoldAndSend(phase)) {
          go_on = false;
          break;
        }
      }
    }
    std::string error;
    if (!server_->listening() && !server_->Listen(&error)) {
      std::fprintf(stderr, "flapping server: cannot listen again: %s\n",
                   error.c_str());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "flapping server: thread ended: %s\n", e.what());
  }
}

void FlappingServer::TakeStep(FlapStep step) {
  switch (step) {
    case FlapStep::kAccept: {
      std::string error;
      if (!server_->listening() && !server_->Listen(&error)) {
        std::fprintf(stderr, "flapping server: cannot listen: %s\n",
                     error.c_str());
      }
      break;
    }
    case FlapStep::kRefuse:
      server_->StopListening();
      break;
    case FlapStep::kClose:
      server_->EndConnections(ConnectionEnding::kClose);
      break;
    case FlapStep::kReset:
      server_->EndConnections(ConnectionEnding::kReset);
      break;
    case FlapStep::kHalfClose:
      for (int64_t serial :
           server_->EndConnections(ConnectionEnding::kHalfClose)) {
        half_closed_.insert(serial);
      }
      break;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  ++steps_[StepIndex(step)];
}

// Returns false when stopped, true when the next phase is due.
bool FlappingServer::HoldAndSend(const FlapPhase& phase) {
  const auto until =
      SteadyClock::now() + std::chrono::milliseconds(phase.hold_ms);
  const bool driven = options_.driven && phase.hold_ms > 0;
  int64_t hold = 0;
  if (driven) {
    std::lock_guard<std::mutex> lock(mutex_);
    hold = ++holds_begun_;
  }
  stop_changed_.notify_all();
  const auto interval = std::chrono::milliseconds(
      options_.send_interval_ms > 0 ? options_.send_interval_ms : 50);
  for (;;) {
    if (options_.send_interval_ms > 0) SendOneFrame();
    const auto now = SteadyClock::now();
    // A timed hold of 120 ms with a 50 ms interval wakes at about 50, 100 and 120 ms; a driven one
    // keeps waking at the interval with no end time.
    const auto wake = driven || now + interval < until ? now + interval : until;
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate is tested before sleeping, so even a hold of 0 notices a stop.
    if (stop_changed_.wait_until(lock, wake, [&] {
          return stop_ || (driven && holds_ended_ >= hold);
        })) {
      if (stop_) return false;
      return true;
    }
    if (!driven && SteadyClock::now() >= until) return true;
  }
}

void FlappingServer::SendOneFrame() {
  const std::vector<std::shared_ptr<ClientConnection>> clients = LiveClients();
  if (clients.empty()) return;
  const std::string frame = PlateFrame(
      options_.channel, options_.post_prefix + std::to_string(next_post_id_++));
  bool taken = false;
  for (const auto& client : clients) {
    if (server_->SendTo(client, frame + "\r\n", WriteShape())) taken = true;
  }
  if (taken) frames_written_.fetch_add(1);
  // A frame no client took is recorded too, marked as not taken.
  if (options_.ledger != nullptr) options_.ledger->Record(frame, taken);
}

// Half-closed clients may still be listed by the server but must get no more frames.
std::vector<std::shared_ptr<ClientConnection>> FlappingServer::LiveClients() {
  std::vector<std::shared_ptr<ClientConnection>> live;
  std::set<int64_t> still_listed;
  for (const auto& client : server_->Clients()) {
    still_listed.insert(client->serial());
    if (half_closed_.count(client->serial()) == 0) live.push_back(client);
  }
  // Forget the clients the server has let go of.
  for (auto it = half_closed_.begin(); it != half_closed_.end();) {
    it = still_listed.count(*it) == 0 ? half_closed_.erase(it) : ++it;
  }
  return live;
}

}  // namespace e2e
