// DESIGN
// Two threads meet here. The model's worker thread calls Open and Close (the
// destructor's Close runs on the thread that destroys the model, the host's
// at a release); the receiver thread runs Run and everything its sink calls
// (the model's routing and both host callbacks).
// - host_ and port_ are written by Open while no thread runs, then read only
//   by the thread; socket_, framer_ and loss_ are replaced by Open (no
//   thread running) or by the thread itself after a loss; trace_, the
//   model's and null while the trace is off, is used by the thread alone.
// - socket_lock_ guards the stop alone (stopping_, reading_): see
//   CommandPosted.
// - The line's state (LossWindow) changes only on the receiver thread, on
//   one switch over the read's outcome (ReceiveOnce). Every interval is on
//   the monotonic clock.
#include "veduri/veduri_receiver.h"

#include <cstring>
#include <new>
#include <string_view>

#include "framing/lpr_event.h"
#include "plugin/delivery.h"
#include "sysutils/sleep.h"
#include "sysutils/tick_count.h"
#include "veduri/model_settings.h"
#include "veduri/receive_trace.h"

bool IsToleratedReceiveStatus(SysUtils::Status status) {
  return SysUtils::IsTimeUp(status) || SysUtils::IsWouldBlock(status) ||
         SysUtils::IsTimedOut(status);
}

CVEDURIReceiver::CVEDURIReceiver(ReceiverSink* sink, ReceiveTrace* trace)
    : sink_(sink),
      trace_(trace),
      framer_(kReceiveBufferSize, kSmallReadWindow),
      host_(kDefaultServerHost),
      port_(0),
      running_(false),
      loss_(SysUtils::MonotonicMs),
      stopping_(false),
      reading_(false),
      pause_(&Pool()) {}

CVEDURIReceiver::~CVEDURIReceiver() { Close(); }

SysUtils::Status CVEDURIReceiver::Open(const std::string& host, uint16_t port) {
  if (IsRunning()) return SysUtils::kRefused;
  // A thread that ended by itself must be joined before a new one starts.
  if (!Join()) return SysUtils::kRefused;
  {
    SysUtils::ScopedLock lock(&socket_lock_);
    stopping_ = false;
  }
  pause_.TimedWait(0);  // a stop's signal left over from the last thread
  ReplaceSocket();
  const SysUtils::Status status = socket_->Connect(host, port);
  if (trace_ != nullptr) {
    trace_->Attempt(false, host, socket_->PeerAddress(), port, status);
  }
  if (status != SysUtils::kSuccess) return status;
  host_ = host;
  port_ = port;
  return Start() ? SysUtils::kSuccess : SysUtils::kRefused;
}

SysUtils::Status CVEDURIReceiver::Close() {
  End();
  return SysUtils::kSuccess;
}

// Stopping is the mailbox handshake: Close blocks in SendCommand until
// KeepRunning replies, then joins. Right after posting, the stopping thread
// marks the stop under socket_lock_, shuts the socket down if a read is in
// progress (the thread marks its reads under the same lock; the kit ends the
// read at once on Winsock too, where a shutdown alone leaves it waiting) and
// ends the pause. A read that returns with the stop marked is dropped
// whatever it brought. The loop notices the command at the top of its next
// pass or between two delivered frames, so Close waits at most for a
// connection attempt (its name's lookup included, all within
// kSocketTimeoutMs) or one host callback; a reconnection is never cut short,
// so a loss reported before the stop is followed by its outcome. Frames of
// that read not yet delivered are dropped with the connection.
void CVEDURIReceiver::CommandPosted() {
  {
    SysUtils::ScopedLock lock(&socket_lock_);
    stopping_ = true;
    if (reading_) socket_->ShutDown();
  }
  pause_.Signal();
}

bool CVEDURIReceiver::BeginRead() {
  SysUtils::ScopedLock lock(&socket_lock_);
  reading_ = !stopping_;
  return reading_;
}

bool CVEDURIReceiver::EndRead() {
  SysUtils::ScopedLock lock(&socket_lock_);
  reading_ = false;
  return !stopping_;
}

void CVEDURIReceiver::ReplaceSocket() {
  // Made first: when it cannot be, the old socket stays in place.
  auto fresh = std::make_unique<SysUtils::AprTcpSocket>();
  socket_ = std::move(fresh);
  framer_.Reset();
  socket_->SetOption(SysUtils::kSoNonBlock, 1);
  socket_->SetOption(SysUtils::kSoKeepAlive, 1);
  socket_->SetTimeoutMs(kSocketTimeoutMs);
}

bool CVEDURIReceiver::KeepRunning() {
  if (!running_) return false;
  int32_t command = 0;
  if (PollCommand(&command)) {
    Reply(0);
    running_ = false;
  }
  return running_;
}

// Every read that returned at once is followed by a kPassPauseMs pause; one
// that waited out its time-out is not, so a quiet line wakes the thread once
// per kSocketTimeoutMs.
void CVEDURIReceiver::Run() {
  running_ = true;
  DeliverMarker(kConnectionRestoreMarker);
  loss_.Good();
  while (KeepRunning()) {
    if (trace_ != nullptr) trace_->Pass();
    // A read that waited out its time-out has spaced the reads already; a
    // pause after it would only wake the thread a second time.
    if (ReceiveOnce(loss_.Now())) continue;
    // Without its event the pause is a plain sleep that a stop cannot end.
    if (!pause_.IsValid()) SysUtils::SleepMs(kPassPauseMs);
    pause_.TimedWait(kPassPauseMs);
  }
  if (trace_ != nullptr) trace_->Stopped();
  socket_.reset();
}

CVEDURIReceiver::ReadOutcome CVEDURIReceiver::Classify(
    SysUtils::Status status) {
  if (status == SysUtils::kSuccess) return ReadOutcome::kData;
  return IsToleratedReceiveStatus(status) ? ReadOutcome::kQuiet
                                          : ReadOutcome::kFailed;
}

// The line's state and the markers, by the read's outcome:
//   event                      state after   marker                  code
//   thread starts (Run)        kConnected    "##CONNECTION_RESTORE##" 3601
//   data or quiet read         kConnected    -                       -
//   failed read, in window     kFailing      -                       -
//   failed read, window over   (attempt)     "##CONNECTION_LOST##"    3600
//   attempt succeeds           kConnected    "##CONNECTION_RESTORE##" 3601
//   attempt fails              kFailing      -                       -
// Quiet: time-up, would-block, timed-out. The window: more than kLossSeconds
// whole seconds since the line was last known good (the return of the last
// good or quiet read, of the first failing read after it, or the start of
// the read that ended the last window). An attempt goes to the host and port
// of the last successful Open.
bool CVEDURIReceiver::ReceiveOnce(uint64_t began_ms) {
  if (!BeginRead()) return false;
  size_t length = framer_.SpaceSize();
  const SysUtils::Status status = socket_->Receive(framer_.Space(), &length);
  if (!EndRead()) return false;
  switch (Classify(status)) {
    case ReadOutcome::kData:
      // The line was good until this read returned, even after a wait.
      loss_.Good();
      framer_.Commit(length, [this](const char* data, size_t size) {
        DeliverFrame(data, size);
      });
      break;
    case ReadOutcome::kQuiet:
      loss_.Good();
      break;
    case ReadOutcome::kFailed:
      if (loss_.Failed(began_ms)) Reconnect(status);
      break;
  }
  // After the read: a quiet read's own wait counts as quiet time.
  framer_.ShrinkIfQuiet(static_cast<int64_t>(SysUtils::MonotonicMs()));
  return SysUtils::IsTimeUp(status) || SysUtils::IsTimedOut(status);
}

void CVEDURIReceiver::Reconnect(SysUtils::Status failure) {
  if (trace_ != nullptr) trace_->Lost(failure);
  DeliverMarker(kConnectionLostMarker);
  // An allocation that fails is a failed attempt: the next loss tries again.
  try {
    ReplaceSocket();
    const SysUtils::Status status = socket_->Connect(host_, port_);
    if (trace_ != nullptr) {
      trace_->Attempt(true, host_, socket_->PeerAddress(), port_, status);
    }
    if (status == SysUtils::kSuccess) {
      loss_.Good();
      DeliverMarker(kConnectionRestoreMarker);
      return;
    }
    // On Linux a timed-out attempt leaves the socket connecting, and reads on
    // it would look like a quiet line; a fresh socket fails them at once.
    ReplaceSocket();
  } catch (const std::bad_alloc&) {
  }
}

void CVEDURIReceiver::DeliverFrame(const char* data, size_t length) {
  // A stop is answered between two frames: behind a slow host a read's
  // backlog could otherwise hold the stopping thread for minutes.
  if (!KeepRunning()) return;
  if (IsWatchDog(std::string_view(data, length))) {
    if (trace_ != nullptr) trace_->KeepAlive();
    return;
  }
  // The framer ends the message with a zero byte while it is handed on.
  if (sink_ != nullptr) sink_->DeliverMessage(data, static_cast<int>(length));
}

void CVEDURIReceiver::DeliverMarker(const char* marker) {
  if (sink_ == nullptr) return;
  sink_->DeliverConnectionMarker(marker,
                                 static_cast<int>(std::strlen(marker)) + 1);
}
