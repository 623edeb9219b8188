// One accepted client of the substitute server. Shared by the server's
// threads through shared_ptr: Send is serialised per connection, Drop and
// DrainInput may come from any thread. The socket is closed when the last
// holder lets go, or, where an RST needs it (Winsock), by the abort itself;
// every call after a drop is refused under io_mutex_, so no thread reads or
// writes a closed socket. Every socket call is non-blocking and made under
// io_mutex_; waits for room to write happen outside it.
#ifndef SERVER_CLIENT_CONNECTION_H_
#define SERVER_CLIENT_CONNECTION_H_

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "server/stream_socket.h"

class ClientConnection {
 public:
  // A write that the peer does not take within this time fails.
  static constexpr int32_t kSendTimeoutMs = 2000;

  // Sets TCP_NODELAY on the (non-blocking) socket as no_delay says.
  ClientConnection(StreamSocket socket, int64_t serial, std::string peer,
                   bool no_delay);

  ClientConnection(const ClientConnection&) = delete;
  ClientConnection& operator=(const ClientConnection&) = delete;

  // Writes the pieces in order, each with its own write calls, pausing
  // delay_ms between two. False when a write failed, the connection was
  // dropped, or *stopping became true.
  bool Send(const std::vector<std::string_view>& pieces, int32_t delay_ms,
            const std::atomic<bool>& stopping);

  // Ends the connection now: an orderly close (FIN) or, with reset, an abort
  // (SO_LINGER 0, RST). Later calls do nothing.
  void Drop(bool reset);

  // Ends the sending side only (FIN); the connection still reads.
  void ShutdownSend();

  // Reads and discards what the peer sent; false once the peer has closed
  // the connection, it failed or it was dropped.
  bool DrainInput();

  // For polling only; kInvalid once dropped, since an abort may have closed
  // the socket.
  StreamSocket::Native socket() const {
    return dropped_.load() ? StreamSocket::kInvalid : native_;
  }
  int64_t serial() const { return serial_; }
  const std::string& peer() const { return peer_; }
  bool dropped() const { return dropped_.load(); }

  // Plate messages written to this client, as counted by its sender.
  int64_t messages_sent() const { return messages_sent_.load(); }
  void CountMessage() { messages_sent_.fetch_add(1); }

 private:
  bool WriteAll(std::string_view bytes, const std::atomic<bool>& stopping);

  StreamSocket socket_;  // by io_mutex_
  const StreamSocket::Native native_;
  const int64_t serial_;
  const std::string peer_;
  std::mutex send_mutex_;  // keeps the pieces of two chunks from interleaving
  std::mutex io_mutex_;    // one socket call at a time, none of them waits
  std::atomic<bool> dropped_{false};
  std::atomic<int64_t> messages_sent_{0};
};

#endif  // SERVER_CLIENT_CONNECTION_H_
