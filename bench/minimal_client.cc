/*
 * Runs one reading thread that alternates between a single recv and, while disconnected, a single
 * connection attempt, pausing after either. Start makes the first connection on the caller's
 * thread, so its failure is reported there; later losses and reconnections go to the log as codes.
 * The stop flag and the descriptor's mutex are what Stop shares with the reading thread.
 */
#include "bench/minimal_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>

#include "bench/bench_message.h"
#include "mds/plugin_model.h"

MinimalClient::MinimalClient(uint16_t port, int32_t pause_ms, DeliveryLog* log)
    : port_(port), pause_ms_(pause_ms), log_(log), buffer_(kBufferSize) {}

MinimalClient::~MinimalClient() { Stop(); }

bool MinimalClient::Start() {
  if (thread_.joinable() || !Connect()) return false;
  connected_ = true;
  thread_ = std::thread(&MinimalClient::Run, this);
  return true;
}

void MinimalClient::Stop() {
  // The flag goes up before the shutdown, so that ReadOnce, woken by it, finds the flag set and
  // records no loss.
  stop_.store(true);
  {
    // Under the mutex the reading thread can't close the descriptor in between, which could leave
    // shutdown acting on a reused number.
    std::lock_guard<std::mutex> hold(fd_mutex_);
    if (fd_.valid()) ::shutdown(fd_.get(), SHUT_RDWR);
  }
  if (thread_.joinable()) thread_.join();
}

bool MinimalClient::Connect() {
  ScopedFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return false;
  timeval timeout{kReceiveTimeoutMs / 1000, (kReceiveTimeoutMs % 1000) * 1000};
  setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port_);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address),
                sizeof(address)) != 0) {
    return false;
  }
  std::lock_guard<std::mutex> hold(fd_mutex_);
  fd_ = std::move(fd);
  // Bytes of a frame cut off by the loss must not be joined to the new stream.
  buffer_.Clear();
  return true;
}

void MinimalClient::Disconnect() {
  std::lock_guard<std::mutex> hold(fd_mutex_);
  fd_.Reset();
}

void MinimalClient::Run() {
  try {
    while (!stop_.load()) {
      int32_t pause_ms = pause_ms_;
      if (connected_) {
        ReadOnce();
      } else if (Connect()) {
        connected_ = true;
        log_->RecordNotify(kNotifyConnectionRestored);
      }
      // Applies right after a loss as well as after a failed attempt: with pause_ms_ 0 the next
      // attempt comes 10 ms later, while a pause of 50 ms stays 50.
      if (!connected_ && pause_ms < kRetryPauseMs) pause_ms = kRetryPauseMs;
      if (pause_ms > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "minimal client: reading thread ended: %s\n",
                 e.what());
  }
}

void MinimalClient::ReadOnce() {
  const ssize_t received =
      ::recv(fd_.get(), buffer_.Space(), buffer_.SpaceSize(), 0);
  if (received > 0) {
    buffer_.Commit(static_cast<size_t>(received), log_);
    return;
  }
  if (received < 0 &&
      (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
    return;  // a quiet line
  }
  // What is left is an orderly close (0) or a real error; both count as a loss unless Stop caused
  // them.
  if (stop_.load()) return;
  log_->RecordNotify(kNotifyConnectionLost);
  Disconnect();
  connected_ = false;
}
