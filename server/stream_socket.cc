#include "server/stream_socket.h"

StreamSocket::StreamSocket(StreamSocket&& other) noexcept
    : native_(other.native_) {
  other.native_ = kInvalid;
}

StreamSocket& StreamSocket::operator=(StreamSocket&& other) noexcept {
  if (this != &other) {
    Reset();
    native_ = other.native_;
    other.native_ = kInvalid;
  }
  return *this;
}
