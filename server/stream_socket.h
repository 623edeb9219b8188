// One TCP socket of the substitute server, owned and closed on destruction,
// with the few calls the server makes on it. The platform's socket calls live
// in unix/ and win32/; every call here is non-blocking. Movable, not
// copyable; the caller serialises calls on one socket.
#ifndef SERVER_STREAM_SOCKET_H_
#define SERVER_STREAM_SOCKET_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "server/loopback_address.h"

// What one send or receive did.
struct SocketTransfer {
  int64_t bytes = 0;         // moved; 0 with neither flag: the peer closed
  bool would_block = false;  // nothing moved, try again later
  bool failed = false;       // the connection is broken
};

class StreamSocket {
 public:
  using Native = intptr_t;
  static constexpr Native kInvalid = -1;

  StreamSocket() = default;
  ~StreamSocket() { Reset(); }
  StreamSocket(StreamSocket&& other) noexcept;
  StreamSocket& operator=(StreamSocket&& other) noexcept;
  StreamSocket(const StreamSocket&) = delete;
  StreamSocket& operator=(const StreamSocket&) = delete;

  // A non-blocking socket bound to the address and listening; invalid with
  // a reason in *error.
  static StreamSocket Listen(const LoopbackAddress& address, int backlog,
                             std::string* error);

  bool valid() const { return native_ != kInvalid; }
  Native native() const { return native_; }
  void Reset();

  // The next waiting connection, non-blocking, with the peer's address;
  // invalid when none waits.
  StreamSocket Accept(sockaddr_storage* peer) const;
  // The address the socket is bound to.
  bool LocalAddress(sockaddr_storage* out) const;

  void SetNoDelay(bool on);
  SocketTransfer Send(const char* data, size_t size);
  SocketTransfer Receive(char* data, size_t size);
  // Returns when the socket can take more bytes or timeout_ms has passed.
  static void WaitWritable(Native native, int32_t timeout_ms);

  // FIN on the sending side; the socket still reads.
  void ShutdownSend();
  // FIN both ways; the socket stays open.
  void ShutdownBoth();
  // Ends the connection with an RST. The socket may be closed by it, so the
  // caller makes no other call on it afterwards.
  void Abort();

 private:
  explicit StreamSocket(Native native) : native_(native) {}

  Native native_ = kInvalid;
};

// Waits up to timeout_ms until one of the sockets is readable (or the peer
// closed); (*readable)[i] tells which, kInvalid entries never are. False
// when nothing became ready.
bool PollReadable(const std::vector<StreamSocket::Native>& sockets,
                  int32_t timeout_ms, std::vector<bool>* readable);

// The last socket call's failure, in words.
std::string LastSocketError();

#endif  // SERVER_STREAM_SOCKET_H_
