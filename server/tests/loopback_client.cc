/*
 * Connects one TCP socket to a numeric address, gathers the received bytes in one string and
 * records how the connection ended. ReadAtLeast and ReadUntilEnd turn their timeout into a single
 * deadline and loop over ReadSome, which does one poll and at most one recv. Connect has to
 * succeed first, since ReadSome gives up at once without a valid descriptor.
 */
#include "server/tests/loopback_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>

#include "tools/deadline.h"

namespace {

using Clock = DeadlineClock;

}  // namespace

int LoopbackClient::Connect(uint16_t port, const std::string& host) {
  sockaddr_storage address{};
  socklen_t length = 0;
  int family = AF_INET;
  sockaddr_in* v4 = reinterpret_cast<sockaddr_in*>(&address);
  sockaddr_in6* v6 = reinterpret_cast<sockaddr_in6*>(&address);
  // inet_pton takes numeric addresses only, so a name such as "localhost" ends in EINVAL without a
  // lookup.
  if (inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(port);
    length = sizeof(sockaddr_in);
  } else if (inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
    family = AF_INET6;
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(port);
    length = sizeof(sockaddr_in6);
  } else {
    return EINVAL;
  }
  fd_.Reset(::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd_.valid()) return errno;
  if (::connect(fd_.get(), reinterpret_cast<sockaddr*>(&address), length) !=
      0) {
    // Saved first, because closing the descriptor may change errno.
    int failure = errno;
    fd_.Reset();
    return failure;
  }
  // Reached only on success, so a failed reconnect keeps the earlier connection's bytes and
  // ending.
  received_.clear();
  end_ = End::kOpen;
  return 0;
}

bool LoopbackClient::ReadSome(int32_t timeout_ms) {
  if (!fd_.valid() || end_ != End::kOpen) return false;
  pollfd wanted{fd_.get(), POLLIN, 0};
  int ready = ::poll(&wanted, 1, timeout_ms);
  // A timeout or an interrupted wait returns true: the connection may still deliver, and the
  // caller's deadline decides about another round.
  if (ready <= 0) return ready == 0 || errno == EINTR;
  char buffer[65536];
  // poll also wakes for a hangup or an error, though only POLLIN is asked for; the result of recv
  // tells these apart.
  ssize_t got = ::recv(fd_.get(), buffer, sizeof(buffer), 0);
  if (got > 0) {
    received_.append(buffer, static_cast<size_t>(got));
    return true;
  }
  if (got == 0) {
    end_ = End::kClosed;
  } else if (errno == ECONNRESET) {
    end_ = End::kReset;
  } else if (errno == EINTR) {
    return true;
  } else {
    end_ = End::kError;
  }
  return false;
}

// Counts all bytes since Connect, not since this call: with 10 already received, a count of 10
// returns true without reading.
bool LoopbackClient::ReadAtLeast(size_t count, int32_t timeout_ms) {
  Clock::time_point deadline =
      Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (received_.size() < count) {
    int32_t left = MsLeft(deadline);
    if (left == 0 || !ReadSome(left)) return received_.size() >= count;
  }
  return true;
}

LoopbackClient::End LoopbackClient::ReadUntilEnd(int32_t timeout_ms) {
  Clock::time_point deadline =
      Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    int32_t left = MsLeft(deadline);
    // If the deadline passes first, end_ is still kOpen.
    if (left == 0 || !ReadSome(left)) return end_;
  }
}

std::vector<std::string> FramesIn(const std::string& bytes) {
  static const std::string kOpen = "<OMSG>";
  static const std::string kClose = "</OMSG>";
  std::vector<std::string> frames;
  size_t at = 0;
  for (;;) {
    size_t open = bytes.find(kOpen, at);
    if (open == std::string::npos) break;
    // A message without its closing tag is left out: "<OMSG>a</OMSG><OMSG>b" yields only
    // "<OMSG>a</OMSG>".
    size_t close = bytes.find(kClose, open);
    if (close == std::string::npos) break;
    frames.push_back(bytes.substr(open, close + kClose.size() - open));
    at = close + kClose.size();
  }
  return frames;
}
