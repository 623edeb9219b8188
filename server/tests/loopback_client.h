// A plain blocking POSIX TCP client for tests against the substitute server:
// connects on loopback and collects what it receives. One thread.
#ifndef SERVER_TESTS_LOOPBACK_CLIENT_H_
#define SERVER_TESTS_LOOPBACK_CLIENT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/scoped_fd.h"

class LoopbackClient {
 public:
  enum class End { kOpen, kClosed, kReset, kError };

  // 0 when connected, otherwise the errno of the failed connect.
  int Connect(uint16_t port, const std::string& host = "127.0.0.1");

  // Reads until at least `count` bytes have arrived in all; false at the
  // deadline or when the connection ends first.
  bool ReadAtLeast(size_t count, int32_t timeout_ms);
  // Reads until the server ends the connection or the deadline passes.
  End ReadUntilEnd(int32_t timeout_ms);

  void Close() { fd_.Reset(); }
  const std::string& received() const { return received_; }
  End end() const { return end_; }

 private:
  // One wait and read of at most the time left; false when nothing more
  // can come.
  bool ReadSome(int32_t timeout_ms);

  ScopedFd fd_;
  std::string received_;
  End end_ = End::kOpen;
};

// The "<OMSG>...</OMSG>" frames in bytes, in order.
std::vector<std::string> FramesIn(const std::string& bytes);

#endif  // SERVER_TESTS_LOOPBACK_CLIENT_H_
