#include "server/loopback_peer.h"

#include <string>
#include <vector>

#include "server/loopback_address.h"

LoopbackPeer::LoopbackPeer(int backlog) {
  LoopbackAddress address;
  std::string error;
  if (!ParseLoopbackAddress("127.0.0.1", 0, &address, &error)) return;
  listener_ = StreamSocket::Listen(address, backlog, &error);
  sockaddr_storage bound{};
  if (!listener_.valid() || !listener_.LocalAddress(&bound)) return;
  port_ = ntohs(reinterpret_cast<const sockaddr_in*>(&bound)->sin_port);
}

uint16_t LoopbackPeer::ClosedPort() { return LoopbackPeer().port(); }

bool LoopbackPeer::Accept(int32_t timeout_ms) {
  connection_.Reset();
  if (!listener_.valid()) return false;
  std::vector<bool> readable;
  if (!PollReadable({listener_.native()}, timeout_ms, &readable)) return false;
  sockaddr_storage peer{};
  connection_ = listener_.Accept(&peer);
  return connection_.valid();
}

bool LoopbackPeer::Send(std::string_view bytes) {
  constexpr int32_t kRoomWaitMs = 2000;
  while (!bytes.empty() && connection_.valid()) {
    const SocketTransfer sent = connection_.Send(bytes.data(), bytes.size());
    if (sent.failed || (!sent.would_block && sent.bytes == 0)) return false;
    if (sent.would_block) {
      StreamSocket::WaitWritable(connection_.native(), kRoomWaitMs);
      continue;
    }
    bytes.remove_prefix(static_cast<size_t>(sent.bytes));
  }
  return bytes.empty();
}
