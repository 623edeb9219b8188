// DESIGN
// Threads: the caller's (Start, Stop and the test operations), the accepting
// thread (AcceptLoop) and, with a feed, the feeding thread (TrafficFeeder).
// - The accepting thread alone owns the listening socket once started: it
//   accepts, and it opens or closes the listener when StopListening/Listen
//   post a request (want_listening_, listen_requests_), answering through
//   listen_done_ and changed_. So poll never sees a descriptor closed under
//   it, and StopListening returns only once connections are refused.
// - mutex_ guards the client list, the counters, the listen request fields
//   and the random engine; it is never held across a socket call.
// - Clients are shared_ptrs: a sender works on its own copy, a drop ends the
//   connection at once (shutdown or RST) and the socket is closed when the
//   last copy goes (a Winsock RST closes it at once; the poll skips it).
// - stopping_ ends every loop and every paused write; Stop joins the feeder
//   before the accepting thread, because the feeder may wait on the latter.
#include "server/substitute_server.h"

#include <chrono>
#include <cstdio>
#include <exception>

namespace {

constexpr int kPollTimeoutMs = 20;
constexpr int kListenBacklog = 16;
constexpr int kMaxAcceptsPerPass = 16;
constexpr int32_t kListenRequestTimeoutMs = 2000;

}  // namespace

SubstituteServer::SubstituteServer(SubstituteServerOptions options)
    : options_(std::move(options)), rng_(options_.feed.seed) {}

SubstituteServer::~SubstituteServer() { Stop(); }

std::string SubstituteServer::endpoint() const {
  LoopbackAddress shown = address_;
  if (shown.family == AF_INET) {
    reinterpret_cast<sockaddr_in*>(&shown.storage)->sin_port = htons(port_);
  } else if (shown.family == AF_INET6) {
    reinterpret_cast<sockaddr_in6*>(&shown.storage)->sin6_port = htons(port_);
  }
  return FormatEndpoint(shown.get());
}

bool SubstituteServer::Start(std::string* error) {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    if (started_) {
      *error = "the server has already been started";
      return false;
    }
  }
  if (!ParseLoopbackAddress(options_.address, options_.port, &address_,
                            error)) {
    return false;
  }
  std::unique_ptr<MessageSource> source;
  const FeedOptions& feed = options_.feed;
  if (feed.enabled) {
    if (!feed.replay_path.empty()) {
      source =
          MessageSource::FromFile(feed.replay_path, feed.replay_raw, error);
      if (!source) return false;
    } else if (!feed.replay_items.empty()) {
      source = MessageSource::FromItems(feed.replay_items);
    } else if (!feed.channels.empty()) {
      source = MessageSource::Generated(feed.channels, feed.seed);
    } else {
      *error = "no channel numbers to send plate messages for";
      return false;
    }
  }
  if (!OpenListener(error)) return false;
  sockaddr_storage bound{};
  listener_.LocalAddress(&bound);
  const sockaddr* bound_address = reinterpret_cast<const sockaddr*>(&bound);
  if (bound_address->sa_family == AF_INET6) {
    port_ = ntohs(reinterpret_cast<const sockaddr_in6*>(&bound)->sin6_port);
    reinterpret_cast<sockaddr_in6*>(&address_.storage)->sin6_port =
        htons(port_);
  } else {
    port_ = ntohs(reinterpret_cast<const sockaddr_in*>(&bound)->sin_port);
    reinterpret_cast<sockaddr_in*>(&address_.storage)->sin_port = htons(port_);
  }
  {
    std::lock_guard<std::mutex> hold(mutex_);
    started_ = true;
    listening_ = true;
  }
  accept_thread_ = std::thread(&SubstituteServer::AcceptLoop, this);
  if (source) {
    feeder_.reset(
        new TrafficFeeder(this, feed, options_.shape, std::move(source)));
    feeder_->Start();
  }
  return true;
}

void SubstituteServer::Stop() {
  stopping_.store(true);
  changed_.notify_all();
  if (feeder_) feeder_->Stop();
  if (accept_thread_.joinable()) accept_thread_.join();
  DropClients(false);
}

bool SubstituteServer::OpenListener(std::string* error) {
  StreamSocket socket = StreamSocket::Listen(address_, kListenBacklog, error);
  if (!socket.valid()) return false;
  listener_ = std::move(socket);
  return true;
}

void SubstituteServer::AcceptLoop() {
  try {
    while (!stopping_.load()) {
      ApplyListenRequest();
      PollOnce();
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "substitute server: accepting thread ended: %s\n",
                 e.what());
  }
  listener_.Reset();
  std::lock_guard<std::mutex> hold(mutex_);
  accept_loop_ended_ = true;
  listening_ = false;
  changed_.notify_all();
}

void SubstituteServer::ApplyListenRequest() {
  bool want = false;
  int64_t request = 0;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    if (listen_done_ == listen_requests_) return;
    want = want_listening_;
    request = listen_requests_;
  }
  std::string error;
  if (!want) {
    listener_.Reset();
  } else if (!listener_.valid()) {
    OpenListener(&error);
  }
  std::lock_guard<std::mutex> hold(mutex_);
  listening_ = listener_.valid();
  listen_error_ = error;
  listen_done_ = request;
  changed_.notify_all();
}

void SubstituteServer::PollOnce() {
  std::vector<std::shared_ptr<ClientConnection>> clients = Clients();
  std::vector<StreamSocket::Native> sockets;
  sockets.reserve(clients.size() + 1);
  for (const auto& client : clients) sockets.push_back(client->socket());
  if (listener_.valid()) sockets.push_back(listener_.native());
  std::vector<bool> readable;
  if (!PollReadable(sockets, kPollTimeoutMs, &readable)) return;
  for (size_t i = 0; i < clients.size(); ++i) {
    if (!readable[i]) continue;
    if (!clients[i]->DrainInput()) {
      if (!clients[i]->dropped()) {
        Log("connection " + std::to_string(clients[i]->serial()) + " from " +
            clients[i]->peer() + " closed by the client");
      }
      RemoveClient(clients[i]);
    }
  }
  if (listener_.valid() && readable.back()) AcceptOne();
}

void SubstituteServer::AcceptOne() {
  for (int i = 0; i < kMaxAcceptsPerPass; ++i) {
    sockaddr_storage peer{};
    StreamSocket socket = listener_.Accept(&peer);
    if (!socket.valid()) return;
    std::string peer_text =
        FormatEndpoint(reinterpret_cast<const sockaddr*>(&peer));
    int64_t serial = 0;
    {
      // Only this thread counts, so the number cannot change meanwhile.
      std::lock_guard<std::mutex> hold(mutex_);
      serial = accepted_ + 1;
    }
    auto client = std::make_shared<ClientConnection>(
        std::move(socket), serial, peer_text, options_.no_delay);
    {
      // Counted and listed together: a waiter that sees the count finds the
      // client.
      std::lock_guard<std::mutex> hold(mutex_);
      accepted_ = serial;
      clients_.push_back(client);
      changed_.notify_all();
    }
    Log("accepted connection " + std::to_string(serial) + " from " + peer_text);
  }
}

void SubstituteServer::RemoveClient(
    const std::shared_ptr<ClientConnection>& client) {
  std::lock_guard<std::mutex> hold(mutex_);
  for (auto it = clients_.begin(); it != clients_.end(); ++it) {
    if (*it == client) {
      clients_.erase(it);
      break;
    }
  }
  changed_.notify_all();
}

bool SubstituteServer::WaitForClient(int32_t timeout_ms) {
  std::unique_lock<std::mutex> hold(mutex_);
  return changed_.wait_for(hold, std::chrono::milliseconds(timeout_ms),
                           [this] { return !clients_.empty(); });
}

bool SubstituteServer::WaitForConnections(int64_t count, int32_t timeout_ms) {
  std::unique_lock<std::mutex> hold(mutex_);
  return changed_.wait_for(hold, std::chrono::milliseconds(timeout_ms),
                           [this, count] { return accepted_ >= count; });
}

int64_t SubstituteServer::ConnectionsAccepted() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return accepted_;
}

size_t SubstituteServer::ClientCount() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return clients_.size();
}

std::vector<std::shared_ptr<ClientConnection>> SubstituteServer::Clients()
    const {
  std::lock_guard<std::mutex> hold(mutex_);
  return clients_;
}

std::vector<std::string_view> SubstituteServer::Cut(std::string_view bytes,
                                                    const WriteShape& shape) {
  size_t split_at = std::string_view::npos;
  if (shape.split_random && bytes.size() > 1) {
    std::lock_guard<std::mutex> hold(mutex_);
    split_at = std::uniform_int_distribution<size_t>(1, bytes.size() - 1)(rng_);
  } else if (shape.split_offset >= 0) {
    split_at = static_cast<size_t>(shape.split_offset);
  }
  size_t drip =
      shape.drip_bytes > 0 ? static_cast<size_t>(shape.drip_bytes) : 0;
  return CutIntoPieces(bytes, split_at, drip);
}

bool SubstituteServer::SendTo(const std::shared_ptr<ClientConnection>& client,
                              std::string_view bytes, const WriteShape& shape) {
  return SendPieces(client, Cut(bytes, shape), shape.delay_ms);
}

bool SubstituteServer::SendPieces(
    const std::shared_ptr<ClientConnection>& client,
    const std::vector<std::string_view>& pieces, int32_t delay_ms) {
  if (client->Send(pieces, delay_ms, stopping_)) return true;
  if (!stopping_.load() && !client->dropped()) {
    Log("write to connection " + std::to_string(client->serial()) + " failed");
    DropClient(client, false);
  }
  return false;
}

int32_t SubstituteServer::SendToClients(std::string_view bytes) {
  return SendToClients(bytes, options_.shape);
}

int32_t SubstituteServer::SendToClients(std::string_view bytes,
                                        const WriteShape& shape) {
  int32_t delivered = 0;
  for (const auto& client : Clients()) {
    if (SendTo(client, bytes, shape)) ++delivered;
  }
  return delivered;
}

int32_t SubstituteServer::SendChunks(const std::vector<std::string>& chunks,
                                     int32_t delay_ms) {
  std::vector<std::string_view> pieces;
  for (const std::string& chunk : chunks) {
    if (!chunk.empty()) pieces.push_back(chunk);
  }
  int32_t delivered = 0;
  for (const auto& client : Clients()) {
    if (SendPieces(client, pieces, delay_ms)) ++delivered;
  }
  return delivered;
}

void SubstituteServer::DropClient(
    const std::shared_ptr<ClientConnection>& client, bool reset) {
  client->Drop(reset);
  RemoveClient(client);
  Log("dropped connection " + std::to_string(client->serial()) +
      (reset ? " (reset)" : " (closed)"));
}

void SubstituteServer::DropClients(bool reset) {
  for (const auto& client : Clients()) DropClient(client, reset);
}

const char* ConnectionEndingName(ConnectionEnding ending) {
  switch (ending) {
    case ConnectionEnding::kClose:
      return "close";
    case ConnectionEnding::kReset:
      return "reset";
    case ConnectionEnding::kHalfClose:
      return "half-close";
    case ConnectionEnding::kRefuse:
      return "refuse";
  }
  return "?";
}

std::vector<int64_t> SubstituteServer::EndConnections(ConnectionEnding ending) {
  if (ending == ConnectionEnding::kRefuse) StopListening();
  std::vector<int64_t> ended;
  for (const auto& client : Clients()) {
    switch (ending) {
      case ConnectionEnding::kClose:
      case ConnectionEnding::kRefuse:
      case ConnectionEnding::kReset:
        DropClient(client, ending == ConnectionEnding::kReset);
        break;
      case ConnectionEnding::kHalfClose:
        // The descriptor stays open while the client object lives.
        client->ShutdownSend();
        break;
    }
    ended.push_back(client->serial());
  }
  return ended;
}

bool SubstituteServer::StopListening() {
  std::unique_lock<std::mutex> hold(mutex_);
  if (!started_ || accept_loop_ended_) return false;
  want_listening_ = false;
  int64_t request = ++listen_requests_;
  changed_.wait_for(hold, std::chrono::milliseconds(kListenRequestTimeoutMs),
                    [this, request] {
                      return listen_done_ >= request || accept_loop_ended_;
                    });
  bool done = listen_done_ >= request && !listening_;
  hold.unlock();
  if (done) Log("stopped listening on " + endpoint());
  return done;
}

bool SubstituteServer::Listen(std::string* error) {
  std::unique_lock<std::mutex> hold(mutex_);
  if (!started_ || accept_loop_ended_) {
    *error = "the server is not running";
    return false;
  }
  want_listening_ = true;
  int64_t request = ++listen_requests_;
  bool answered = changed_.wait_for(
      hold, std::chrono::milliseconds(kListenRequestTimeoutMs),
      [this, request] {
        return listen_done_ >= request || accept_loop_ended_;
      });
  if (!answered || listen_done_ < request) {
    *error = "the server did not answer the listen request";
    return false;
  }
  if (!listening_) {
    *error = listen_error_;
    return false;
  }
  hold.unlock();
  Log("listening again on " + endpoint());
  return true;
}

bool SubstituteServer::listening() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return listening_;
}

bool SubstituteServer::WaitFinished(int32_t timeout_ms) {
  if (!feeder_) return false;
  return feeder_->WaitFinished(timeout_ms);
}

int64_t SubstituteServer::MessagesSent() const {
  return feeder_ ? feeder_->messages_sent() : 0;
}

void SubstituteServer::Log(const std::string& line) const {
  if (options_.log) options_.log(line);
}
