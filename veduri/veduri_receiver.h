// Holds the TCP connection to one VED URI server for its model: reads the
// stream on a thread of its own, frames it, drops keep-alives, hands every
// other message to its sink, and reports and repairs lost connections.
// Owned by the model. Open and Close come from the model's worker thread, and
// the destructor's Close from whichever thread destroys the model (the
// host's, when it releases a model it never closed); CommandPosted runs on
// that closing thread; everything else on the receiver thread. IsRunning()
// is the receiver thread being alive, not the line being connected.
#ifndef VEDURI_VEDURI_RECEIVER_H_
#define VEDURI_VEDURI_RECEIVER_H_

#include <cstdint>
#include <memory>
#include <string>

#include "framing/stream_framer.h"
#include "sysutils/apr_cond.h"
#include "sysutils/apr_tcp_socket.h"
#include "sysutils/apr_thread_worker.h"
#include "sysutils/critical_section.h"
#include "sysutils/status.h"
#include "sysutils/thread_annotations.h"
#include "tunables/tunables.h"
#include "veduri/loss_window.h"
#include "veduri/receiver_sink.h"

class ReceiveTrace;

class CVEDURIReceiver : public SysUtils::AprThreadWorker {
 public:
  static constexpr int64_t kSocketTimeoutMs = Tunables::kSocketTimeoutMs;
  static constexpr uint32_t kPassPauseMs = Tunables::kPassPauseMs;
  static constexpr int64_t kLossSeconds = Tunables::kLossSeconds;

  // `sink` (not owned, may be null: then nothing is handed on) outlives the
  // receiver's thread; so does `trace`, the model's, null when off.
  CVEDURIReceiver(ReceiverSink* sink, ReceiveTrace* trace);
  // Stops and joins the thread if it still runs.
  ~CVEDURIReceiver() override;

  // Connects synchronously, remembers host and port for reconnections and
  // starts the thread. kSuccess, or kRefused (thread already running, or it
  // could not start), or the failed connection's status unchanged.
  SysUtils::Status Open(const std::string& host, uint16_t port);
  // Stops the loop and joins the thread; always kSuccess.
  SysUtils::Status Close();

 protected:
  void Run() override;
  // The stopping thread, right after its command: marks the stop, cuts a
  // read in progress short and ends the pause.
  void CommandPosted() override;

 private:
  // Polls for the stop command; any command stops the loop.
  bool KeepRunning();
  // A fresh socket with the receiver's options; the kept tail goes with the
  // old one.
  void ReplaceSocket();
  // What one read came to.
  enum class ReadOutcome { kData, kQuiet, kFailed };
  static ReadOutcome Classify(SysUtils::Status status);

  // One receive and what follows from it; began_ms, on loss_'s clock, is
  // taken before the read so that a failing read's own wait never counts
  // against the connection.
  // True when the read waited out the socket's time-out.
  bool ReceiveOnce(uint64_t began_ms);
  // Marks the read begun; false (no read) once a stop has been asked for.
  bool BeginRead();
  // Marks the read over; false when a stop came during it, so that what it
  // returned is the stop's doing and is dropped.
  bool EndRead();
  // The loss window is over, failure the read's status that ended it:
  // reports the loss and makes one connection attempt.
  void Reconnect(SysUtils::Status failure);
  void DeliverFrame(const char* data, size_t length);
  void DeliverMarker(const char* marker);

  ReceiverSink* const sink_;
  ReceiveTrace* const trace_;
  StreamFramer framer_;
  std::unique_ptr<SysUtils::AprTcpSocket> socket_;
  std::string host_;
  uint16_t port_;
  bool running_;     // receiver thread only
  LossWindow loss_;  // receiver thread only
  SysUtils::CriticalSection socket_lock_;
  bool stopping_ GUARDED_BY(socket_lock_);
  bool reading_ GUARDED_BY(socket_lock_);  // socket_ is not replaced meanwhile
  SysUtils::AprCond pause_;                // signalled only by a stop
};

// Receive statuses that count as a quiet line, not as a failure.
bool IsToleratedReceiveStatus(SysUtils::Status status);

#endif  // VEDURI_VEDURI_RECEIVER_H_
