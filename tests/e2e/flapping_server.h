// A substitute server that misbehaves on a loop of phases, timed or driven
// by its caller: it accepts, refuses, closes, resets or half-closes its
// clients, and writes plate frames
// to every live client all the while. Each frame written is recorded in a
// ledger when one is given. Owns the server and one flapping thread; any
// thread may call it.
#ifndef TESTS_E2E_FLAPPING_SERVER_H_
#define TESTS_E2E_FLAPPING_SERVER_H_

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "server/substitute_server.h"
#include "tests/e2e/frame_ledger.h"

namespace e2e {

enum class FlapStep {
  kAccept,     // listen (again)
  kRefuse,     // stop listening; connections are refused
  kClose,      // end every client's connection in order (FIN)
  kReset,      // abort every client's connection (RST)
  kHalfClose,  // shut the server's sending side only (FIN, still reading)
};

const char* FlapStepName(FlapStep step);

struct FlapPhase {
  FlapStep step = FlapStep::kAccept;
  // How long the phase lasts after its step; when driven, any hold lasts
  // until the next NextPhase and 0 still passes at once.
  int32_t hold_ms = 0;
};

struct FlappingOptions {
  std::vector<FlapPhase> phases;  // run in order, again and again
  int32_t send_interval_ms = 20;  // one frame to the live clients; 0: none
  std::string channel = "3";      // the frames' "<channel>"
  std::string post_prefix = "F-";
  FrameLedger* ledger = nullptr;  // not owned; may be null
  bool driven = false;            // phases end on NextPhase, not on the clock
};

class FlappingServer {
 public:
  explicit FlappingServer(FlappingOptions options);
  ~FlappingServer();

  FlappingServer(const FlappingServer&) = delete;
  FlappingServer& operator=(const FlappingServer&) = delete;

  // Starts the server (listening) and the phases; false with *error.
  bool Start(std::string* error);
  // Ends the phases and joins the thread; the server then listens and
  // writes nothing more. Safe to call twice.
  void StopFlapping();
  // Driven: ends the phase that holds and returns once the next holding
  // phase has taken its step (or the flapping stopped). Any thread.
  void NextPhase();

  SubstituteServer* server() { return server_.get(); }
  uint16_t port() const { return server_->port(); }

  // Steps taken so far of this kind.
  int64_t StepsTaken(FlapStep step) const;
  // Frames some live client took whole.
  int64_t FramesWritten() const { return frames_written_.load(); }

 private:
  void Run();
  void TakeStep(FlapStep step);
  // Writes frames until the phase is over or the stop; false on the stop.
  bool HoldAndSend(const FlapPhase& phase);
  void SendOneFrame();
  // The current clients whose sending side is still open.
  std::vector<std::shared_ptr<ClientConnection>> LiveClients();

  const FlappingOptions options_;
  std::unique_ptr<SubstituteServer> server_;

  mutable std::mutex mutex_;
  std::condition_variable stop_changed_;
  bool stop_ = false;                   // guarded by mutex_
  int64_t steps_[5] = {0, 0, 0, 0, 0};  // guarded by mutex_
  int64_t holds_begun_ = 0;             // guarded by mutex_; driven
  int64_t holds_ended_ = 0;             // guarded by mutex_; driven
  std::set<int64_t> half_closed_;       // client serials; flapping thread
  int64_t next_post_id_ = 1;            // flapping thread
  std::atomic<int64_t> frames_written_{0};
  std::thread thread_;
};

}  // namespace e2e

#endif  // TESTS_E2E_FLAPPING_SERVER_H_
