/*
 * Sends data to one client over a non-blocking style socket and lets other threads end the
 * connection meanwhile. send_mutex_ keeps one message together, while io_mutex_ covers single
 * socket calls, so a drop can get in between two write attempts. The dropped_ flag and the
 * caller's stopping flag are checked again and again to end waits early.
 */
#include "server/client_connection.h"

#include <chrono>
#include <thread>

namespace {

constexpr int32_t kSleepStepMs = 10;
constexpr int kMaxDrainReads = 16;

// Sleeps delay_ms in short steps; false as soon as *stopping is true.
bool PauseUnlessStopping(int32_t delay_ms, const std::atomic<bool>& stopping) {
  // A delay of 25 ms sleeps 10, 10 and 5, so a stop is noticed within about one step.
  for (int32_t left = delay_ms; left > 0; left -= kSleepStepMs) {
    if (stopping.load()) return false;
    std::this_thread::sleep_for(
        std::chrono::milliseconds(left < kSleepStepMs ? left : kSleepStepMs));
  }
  return !stopping.load();
}

}  // namespace

ClientConnection::ClientConnection(StreamSocket socket, int64_t serial,
                                   std::string peer, bool no_delay)
    : socket_(std::move(socket)),
      native_(socket_.native()),
      serial_(serial),
      peer_(std::move(peer)) {
  socket_.SetNoDelay(no_delay);
}

bool ClientConnection::Send(const std::vector<std::string_view>& pieces,
                            int32_t delay_ms,
                            const std::atomic<bool>& stopping) {
  // Held over all pieces and the pauses between them, so pieces of two messages cannot mix. On
  // false, earlier pieces may already have been sent.
  std::lock_guard<std::mutex> hold(send_mutex_);
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0 && delay_ms > 0 && !PauseUnlessStopping(delay_ms, stopping)) {
      return false;
    }
    if (dropped_.load() || stopping.load() || !WriteAll(pieces[i], stopping)) {
      return false;
    }
  }
  return true;
}

bool ClientConnection::WriteAll(std::string_view bytes,
                                const std::atomic<bool>& stopping) {
  // One deadline for the whole piece; partial progress does not extend it.
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(kSendTimeoutMs);
  while (!bytes.empty()) {
    SocketTransfer sent;
    {
      std::lock_guard<std::mutex> hold(io_mutex_);
      // Checked under the lock that Drop holds while it closes, so no send starts on a dropped
      // socket.
      if (dropped_.load()) return false;
      sent = socket_.Send(bytes.data(), bytes.size());
    }
    if (sent.bytes > 0) {
      // The socket may take only part of the bytes; the rest goes out in the next round.
      bytes.remove_prefix(static_cast<size_t>(sent.bytes));
      continue;
    }
    if (!sent.would_block) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0 || stopping.load() || dropped_.load()) return false;
    // Outside io_mutex_: at worst it waits on a socket an abort just closed.
    StreamSocket::WaitWritable(
        native_,
        static_cast<int32_t>(left < kSleepStepMs ? left : kSleepStepMs));
  }
  return true;
}

void ClientConnection::Drop(bool reset) {
  std::lock_guard<std::mutex> hold(io_mutex_);
  // Only the first call acts, so a later reset does not turn an earlier shutdown into an abort.
  if (dropped_.exchange(true)) return;
  if (reset) {
    socket_.Abort();
  } else {
    socket_.ShutdownBoth();
  }
}

void ClientConnection::ShutdownSend() {
  std::lock_guard<std::mutex> hold(io_mutex_);
  if (!dropped_.load()) socket_.ShutdownSend();
}

bool ClientConnection::DrainInput() {
  char scratch[4096];
  // Bounded, so a talkative peer cannot hold the accepting thread.
  std::lock_guard<std::mutex> hold(io_mutex_);
  if (dropped_.load()) return false;
  // Throws away at most 16 * 4096 = 65536 bytes per call.
  for (int reads = 0; reads < kMaxDrainReads; ++reads) {
    SocketTransfer got = socket_.Receive(scratch, sizeof(scratch));
    if (got.bytes > 0) continue;
    // No bytes but would_block means the input is empty for now; otherwise the connection has
    // ended or failed.
    return got.would_block;
  }
  return true;
}
