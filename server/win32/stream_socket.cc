#include "server/stream_socket.h"

#include <windows.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <string>

#include "tools/system_message.h"

namespace {

SOCKET Handle(StreamSocket::Native native) {
  return static_cast<SOCKET>(native);
}

// Maps Winsock's own invalid value to kInvalid, so the rest of the class has one value to test
// for.
StreamSocket::Native FromHandle(SOCKET socket) {
  return socket == INVALID_SOCKET ? StreamSocket::kInvalid
                                  : static_cast<StreamSocket::Native>(socket);
}

// Winsock is started once for the process and stays up until it ends.
bool WinsockReady() {
  // The static's initialiser runs once even when threads race here; a failed start is remembered
  // and not tried again.
  static const bool ready = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return ready;
}

void MakeNonBlocking(SOCKET socket) {
  u_long on = 1;
  ioctlsocket(socket, FIONBIO, &on);
}

SocketTransfer Outcome(int moved) {
  SocketTransfer result;
  if (moved != SOCKET_ERROR) {
    result.bytes = moved;
  } else if (WSAGetLastError() == WSAEWOULDBLOCK ||
             WSAGetLastError() == WSAEINTR) {
    result.would_block = true;
  } else {
    result.failed = true;
  }
  return result;
}

// Winsock takes the length as an int, which a large size_t would overflow. A 3 GiB buffer is
// offered as 1 GiB (1073741824 bytes), so the caller must go by the returned byte count and send
// the rest itself.
int Chunk(size_t size) {
  constexpr size_t kMaxChunk = 1 << 30;
  return static_cast<int>(size < kMaxChunk ? size : kMaxChunk);
}

}  // namespace

StreamSocket StreamSocket::Listen(const LoopbackAddress& address, int backlog,
                                  std::string* error) {
  // Has to come before ::socket, which fails until Winsock is started.
  if (!WinsockReady()) {
    *error = "cannot start Winsock: " + LastSocketError();
    return StreamSocket();
  }
  StreamSocket socket(
      FromHandle(::socket(address.family, SOCK_STREAM, IPPROTO_TCP)));
  if (!socket.valid()) {
    *error = "cannot make a listening socket: " + LastSocketError();
    return StreamSocket();
  }
  SOCKET handle = Handle(socket.native_);
  // With no connection waiting, accept then returns at once instead of blocking.
  MakeNonBlocking(handle);
  BOOL on = TRUE;
  // Listening again on the same port must not wait for old connections.
  setsockopt(handle, SOL_SOCKET, SO_REUSEADDR,
             reinterpret_cast<const char*>(&on), sizeof(on));
  if (address.family == AF_INET6) {
    setsockopt(handle, IPPROTO_IPV6, IPV6_V6ONLY,
               reinterpret_cast<const char*>(&on), sizeof(on));
  }
  if (::bind(handle, address.get(), address.length) != 0 ||
      ::listen(handle, backlog) != 0) {
    *error = "cannot listen on " + FormatEndpoint(address.get()) + ": " +
             LastSocketError();
    return StreamSocket();
  }
  return socket;
}

void StreamSocket::Reset() {
  if (valid()) ::closesocket(Handle(native_));
  // Makes a second Reset do nothing; the system may reuse the closed handle's value.
  native_ = kInvalid;
}

StreamSocket StreamSocket::Accept(sockaddr_storage* peer) const {
  int length = sizeof(*peer);
  StreamSocket client(FromHandle(
      ::accept(Handle(native_), reinterpret_cast<sockaddr*>(peer), &length)));
  // Send and Receive on the client rely on this to report would_block rather than hang.
  if (client.valid()) MakeNonBlocking(Handle(client.native_));
  return client;
}

bool StreamSocket::LocalAddress(sockaddr_storage* out) const {
  int length = sizeof(*out);
  return getsockname(Handle(native_), reinterpret_cast<sockaddr*>(out),
                     &length) == 0;
}

void StreamSocket::SetNoDelay(bool on) {
  BOOL flag = on ? TRUE : FALSE;
  setsockopt(Handle(native_), IPPROTO_TCP, TCP_NODELAY,
             reinterpret_cast<const char*>(&flag), sizeof(flag));
}

SocketTransfer StreamSocket::Send(const char* data, size_t size) {
  return Outcome(::send(Handle(native_), data, Chunk(size), 0));
}

SocketTransfer StreamSocket::Receive(char* data, size_t size) {
  return Outcome(::recv(Handle(native_), data, Chunk(size), 0));
}

void StreamSocket::WaitWritable(Native native, int32_t timeout_ms) {
  WSAPOLLFD room{Handle(native), POLLWRNORM, 0};
  WSAPoll(&room, 1, timeout_ms);
}

void StreamSocket::ShutdownSend() { ::shutdown(Handle(native_), SD_SEND); }

void StreamSocket::ShutdownBoth() { ::shutdown(Handle(native_), SD_BOTH); }

void StreamSocket::Abort() {
  // Winsock sends the RST only when the socket closes with a zero linger.
  linger abort_now{};
  abort_now.l_onoff = 1;
  abort_now.l_linger = 0;
  setsockopt(Handle(native_), SOL_SOCKET, SO_LINGER,
             reinterpret_cast<const char*>(&abort_now), sizeof(abort_now));
  // Closing is what sends the RST, so the linger option must be set before this. Afterwards
  // native_ is kInvalid.
  Reset();
}

bool PollReadable(const std::vector<StreamSocket::Native>& sockets,
                  int32_t timeout_ms, std::vector<bool>* readable) {
  readable->assign(sockets.size(), false);
  std::vector<WSAPOLLFD> fds;
  // Position in sockets of each polled entry. For {a, kInvalid, b} fds holds a and b and index
  // holds 0 and 2, so an event on the second entry sets (*readable)[2].
  std::vector<size_t> index;
  for (size_t i = 0; i < sockets.size(); ++i) {
    if (sockets[i] == StreamSocket::kInvalid) continue;
    fds.push_back(WSAPOLLFD{Handle(sockets[i]), POLLRDNORM, 0});
    index.push_back(i);
  }
  if (fds.empty()) {
    // WSAPoll refuses an empty set instead of waiting.
    Sleep(static_cast<DWORD>(timeout_ms));
    return false;
  }
  if (WSAPoll(fds.data(), static_cast<ULONG>(fds.size()), timeout_ms) <= 0) {
    // The flags were all set to false above, so a time-out or an error reports no socket as
    // readable.
    return false;
  }
  // Any event counts, also a hang-up or an error, so that the caller reads the socket and learns
  // of its end.
  for (size_t i = 0; i < fds.size(); ++i) {
    (*readable)[index[i]] = fds[i].revents != 0;
  }
  return true;
}

std::string LastSocketError() {
  const int code = WSAGetLastError();
  const std::string text = SystemMessage(static_cast<unsigned long>(code), "");
  return text.empty() ? "Winsock error " + std::to_string(code) : text;
}
