// The Windows baseline receiver: a plain Winsock client on loopback with two
// threads, as a model has: one reads as the plug-in's receiver does (one
// recv into a buffer of the receiver's size, its receive time-out, a pause
// after every read) and frames with a bare memmem scan; the other waits for the
// stop and ends the read at once by closing the socket. Both threads reserve
// kStackReserve. Owned by the benchmark; Start and Stop from one thread.
#ifndef BENCH_WIN32_WINSOCK_CLIENT_H_
#define BENCH_WIN32_WINSOCK_CLIENT_H_

#include <winsock2.h>  // and windows.h after it

#include <atomic>
#include <cstdint>

#include "bench/delivery_log.h"
#include "bench/memmem_buffer.h"
#include "tunables/tunables.h"

class WinsockClient {
 public:
  static constexpr size_t kBufferSize = Tunables::kReceiveBufferSize;
  static constexpr int32_t kReceiveTimeoutMs = Tunables::kSocketTimeoutMs;
  static constexpr size_t kStackReserve = Tunables::kThreadStackSize;

  // Messages and the code 3600 (loss seen) go to *log.
  WinsockClient(uint16_t port, int32_t pause_ms, DeliveryLog* log);
  ~WinsockClient();

  WinsockClient(const WinsockClient&) = delete;
  WinsockClient& operator=(const WinsockClient&) = delete;

  // Connects and starts both threads; false when a step fails (a thread that
  // cannot get its stack is how a full address space shows).
  bool Start();
  // Wakes the stopping thread, which closes the socket, and joins both.
  // Safe to call twice.
  void Stop();

 private:
  // A thread with kStackReserve reserved; null when it cannot be made.
  HANDLE StartThread(LPTHREAD_START_ROUTINE entry);
  static DWORD WINAPI ReadEntry(void* self);
  static DWORD WINAPI StopEntry(void* self);
  void ReadLoop();
  void WaitAndClose();

  const uint16_t port_;
  const int32_t pause_ms_;
  DeliveryLog* const log_;
  MemmemBuffer buffer_;  // reading thread only
  SOCKET socket_ = INVALID_SOCKET;
  std::atomic<bool> stop_{false};
  HANDLE stop_event_ = nullptr;  // manual reset: ends pauses and the wait
  HANDLE reader_ = nullptr;
  HANDLE stopper_ = nullptr;
};

// Starts Winsock once for the process; false when it cannot.
bool BenchWinsockReady();

#endif  // BENCH_WIN32_WINSOCK_CLIENT_H_
