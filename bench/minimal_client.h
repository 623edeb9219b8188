// The baseline receiver: a plain POSIX TCP client on loopback that reads as
// the plug-in's receiver does (one recv into a buffer of the receiver's size,
// its receive time-out, a pause after every read), frames with a bare memmem
// scan and reconnects at once after a loss. Owned by the benchmark; Start and
// Stop from one thread, the reading on the client's own thread.
#ifndef BENCH_MINIMAL_CLIENT_H_
#define BENCH_MINIMAL_CLIENT_H_

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "bench/delivery_log.h"
#include "bench/memmem_buffer.h"
#include "tools/scoped_fd.h"
#include "tunables/tunables.h"

class MinimalClient {
 public:
  static constexpr size_t kBufferSize = Tunables::kReceiveBufferSize;
  static constexpr int32_t kReceiveTimeoutMs = Tunables::kSocketTimeoutMs;
  // While disconnected, even a client without pause waits the receiver's.
  static constexpr int32_t kRetryPauseMs = Tunables::kPassPauseMs;

  // pause_ms 0: read again at once. Messages and the codes 3600 (loss seen)
  // and 3601 (connected again) go to *log.
  MinimalClient(uint16_t port, int32_t pause_ms, DeliveryLog* log);
  ~MinimalClient();

  MinimalClient(const MinimalClient&) = delete;
  MinimalClient& operator=(const MinimalClient&) = delete;

  // Connects and starts the reading thread; false when the connection fails.
  bool Start();
  // Ends the reading at once (flag, then shutdown wakes a waiting recv) and
  // joins. Safe to call twice.
  void Stop();

 private:
  void Run();
  void ReadOnce();
  bool Connect();
  void Disconnect();

  const uint16_t port_;
  const int32_t pause_ms_;
  DeliveryLog* const log_;
  MemmemBuffer buffer_;     // reading thread only, and Connect before it
  bool connected_ = false;  // reading thread only, once started
  std::atomic<bool> stop_{false};
  std::mutex fd_mutex_;  // replacing fd_ vs. Stop's shutdown
  ScopedFd fd_;
  std::thread thread_;
};

#endif  // BENCH_MINIMAL_CLIENT_H_
