#include "server/client_connection.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace {

constexpr int32_t kSleepStepMs = 10;
constexpr int kMaxDrainReads = 16;

// Sleeps delay_ms in short steps; false as soon as *stopping is true.
bool PauseUnlessStopping(int32_t delay_ms, const std::atomic<bool>& stopping) {
  for (int32_t left = delay_ms; left > 0; left -= kSleepStepMs) {
    if (stopping.load()) return false;
    std::this_thread::sleep_for(
        std::chrono::milliseconds(left < kSleepStepMs ? left : kSleepStepMs));
  }
  return !stopping.load();
}

}  // namespace

ClientConnection::ClientConnection(ScopedFd fd, int64_t serial,
                                   std::string peer, bool no_delay)
    : fd_(std::move(fd)), serial_(serial), peer_(std::move(peer)) {
  fcntl(fd_.get(), F_SETFL, fcntl(fd_.get(), F_GETFL) | O_NONBLOCK);
  int flag = no_delay ? 1 : 0;
  setsockopt(fd_.get(), IPPROTO_TCP, TCP_NODELAY, &flag, sizeof(flag));
}

bool ClientConnection::Send(const std::vector<std::string_view>& pieces,
                            int32_t delay_ms,
                            const std::atomic<bool>& stopping) {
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
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(kSendTimeoutMs);
  while (!bytes.empty()) {
    ssize_t wrote = 0;
    int failure = 0;
    {
      std::lock_guard<std::mutex> hold(io_mutex_);
      if (dropped_.load()) return false;
      wrote = ::send(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
      failure = errno;
    }
    if (wrote > 0) {
      bytes.remove_prefix(static_cast<size_t>(wrote));
      continue;
    }
    if (wrote < 0 && failure == EINTR) continue;
    if (wrote == 0 || (failure != EAGAIN && failure != EWOULDBLOCK)) {
      return false;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0 || stopping.load()) return false;
    pollfd room{fd_.get(), POLLOUT, 0};
    ::poll(&room, 1,
           static_cast<int>(left < kSleepStepMs ? left : kSleepStepMs));
  }
  return true;
}

void ClientConnection::Drop(bool reset) {
  std::lock_guard<std::mutex> hold(io_mutex_);
  if (dropped_.exchange(true)) return;
  if (!reset) {
    ::shutdown(fd_.get(), SHUT_RDWR);
    return;
  }
  linger abort_now{};
  abort_now.l_onoff = 1;
  abort_now.l_linger = 0;
  setsockopt(fd_.get(), SOL_SOCKET, SO_LINGER, &abort_now, sizeof(abort_now));
  // Connecting to AF_UNSPEC dissolves the connection with an RST while the
  // descriptor stays open for threads that still hold it.
  sockaddr unspecified{};
  unspecified.sa_family = AF_UNSPEC;
  ::connect(fd_.get(), &unspecified, sizeof(unspecified));
}

bool ClientConnection::DrainInput() {
  char scratch[4096];
  // Bounded, so a talkative peer cannot hold the accepting thread.
  std::lock_guard<std::mutex> hold(io_mutex_);
  for (int reads = 0; reads < kMaxDrainReads; ++reads) {
    ssize_t got = ::recv(fd_.get(), scratch, sizeof(scratch), 0);
    if (got > 0) continue;
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    return false;
  }
  return true;
}
