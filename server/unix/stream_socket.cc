/*
 * Carries out the StreamSocket calls with POSIX sockets, for the listening side and the accepted
 * clients alike. Listen makes a non-blocking listener, Accept hands out non-blocking clients, and
 * Send and Receive pass their result through Outcome, which sorts it into bytes moved, try again
 * or failed. A caller that must wait uses WaitWritable or PollReadable and then tries the transfer
 * again.
 */
#include "server/stream_socket.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

int Fd(StreamSocket::Native native) { return static_cast<int>(native); }

// Reads errno, so nothing may run between the system call and this. A count of 0 is a result, not
// a failure: from recv with room in the buffer it means the peer has ended its side.
SocketTransfer Outcome(ssize_t moved) {
  SocketTransfer result;
  if (moved >= 0) {
    result.bytes = moved;
  } else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
    // An interrupted call moved nothing and can be repeated, so it counts as would_block too.
    result.would_block = true;
  } else {
    result.failed = true;
  }
  return result;
}

}  // namespace

StreamSocket StreamSocket::Listen(const LoopbackAddress& address, int backlog,
                                  std::string* error) {
  // Non-blocking, so accepting stops when the backlog is empty.
  StreamSocket socket(
      ::socket(address.family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!socket.valid()) {
    *error = "cannot make a listening socket: " + LastSocketError();
    return StreamSocket();
  }
  int on = 1;
  // Listening again on the same port must not wait for old connections.
  setsockopt(Fd(socket.native_), SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  // Keeps the IPv6 listener off the IPv4 side of the port, so that another socket can listen
  // there.
  if (address.family == AF_INET6) {
    setsockopt(Fd(socket.native_), IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof(on));
  }
  if (::bind(Fd(socket.native_), address.get(), address.length) != 0 ||
      ::listen(Fd(socket.native_), backlog) != 0) {
    *error = "cannot listen on " + FormatEndpoint(address.get()) + ": " +
             LastSocketError();
    return StreamSocket();
  }
  return socket;
}

void StreamSocket::Reset() {
  if (valid()) ::close(Fd(native_));
  // Marks the descriptor as gone, so a second Reset cannot close a number the system has since
  // given to something else.
  native_ = kInvalid;
}

StreamSocket StreamSocket::Accept(sockaddr_storage* peer) const {
  socklen_t length = sizeof(*peer);
  StreamSocket client(::accept4(Fd(native_), reinterpret_cast<sockaddr*>(peer),
                                &length, SOCK_CLOEXEC));
  if (client.valid()) {
    // On Linux a client does not inherit O_NONBLOCK from its listener. The old flags are read
    // first so that adding one keeps the others.
    fcntl(Fd(client.native_), F_SETFL,
          fcntl(Fd(client.native_), F_GETFL) | O_NONBLOCK);
  }
  return client;
}

bool StreamSocket::LocalAddress(sockaddr_storage* out) const {
  socklen_t length = sizeof(*out);
  return getsockname(Fd(native_), reinterpret_cast<sockaddr*>(out), &length) ==
         0;
}

void StreamSocket::SetNoDelay(bool on) {
  int flag = on ? 1 : 0;
  setsockopt(Fd(native_), IPPROTO_TCP, TCP_NODELAY, &flag, sizeof(flag));
}

SocketTransfer StreamSocket::Send(const char* data, size_t size) {
  // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE and by
  // default end the process.
  return Outcome(::send(Fd(native_), data, size, MSG_NOSIGNAL));
}

SocketTransfer StreamSocket::Receive(char* data, size_t size) {
  return Outcome(::recv(Fd(native_), data, size, 0));
}

void StreamSocket::WaitWritable(Native native, int32_t timeout_ms) {
  // The outcome of the wait is dropped: room, an error and the time-out look alike, and the next
  // Send tells them apart.
  pollfd room{Fd(native), POLLOUT, 0};
  ::poll(&room, 1, timeout_ms);
}

void StreamSocket::ShutdownSend() { ::shutdown(Fd(native_), SHUT_WR); }

void StreamSocket::ShutdownBoth() { ::shutdown(Fd(native_), SHUT_RDWR); }

void StreamSocket::Abort() {
  linger abort_now{};
  abort_now.l_onoff = 1;
  abort_now.l_linger = 0;
  setsockopt(Fd(native_), SOL_SOCKET, SO_LINGER, &abort_now, sizeof(abort_now));
  // Connecting to AF_UNSPEC dissolves the connection with an RST while the
  // descriptor stays open for threads that still hold it.
  sockaddr unspecified{};
  unspecified.sa_family = AF_UNSPEC;
  ::connect(Fd(native_), &unspecified, sizeof(unspecified));
}

bool PollReadable(const std::vector<StreamSocket::Native>& sockets,
                  int32_t timeout_ms, std::vector<bool>* readable) {
  std::vector<pollfd> fds;
  fds.reserve(sockets.size());
  for (StreamSocket::Native socket : sockets) {
    fds.push_back(pollfd{static_cast<int>(socket), POLLIN, 0});
  }
  // Set before the wait, so after a time-out or an error the caller still has one false entry per
  // socket.
  readable->assign(sockets.size(), false);
  if (::poll(fds.data(), fds.size(), timeout_ms) <= 0) return false;
  // Any event counts, also POLLHUP and POLLERR, so a broken connection gets read and its end
  // noticed.
  for (size_t i = 0; i < fds.size(); ++i) (*readable)[i] = fds[i].revents != 0;
  return true;
}

std::string LastSocketError() { return std::strerror(errno); }
