// A stand-in for the licence-plate server: listens on a loopback address,
// accepts TCP clients and pushes "<OMSG>...</OMSG>" messages to them, either
// from its own feed or as a test tells it. Every operation may be called from
// any thread; the server runs one accepting thread and, with a feed, one
// feeding thread, both joined by Stop.
#ifndef SERVER_SUBSTITUTE_SERVER_H_
#define SERVER_SUBSTITUTE_SERVER_H_

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "server/client_connection.h"
#include "server/loopback_address.h"
#include "server/stream_socket.h"
#include "server/traffic_feeder.h"
#include "server/write_shape.h"

// The ways the server can end its clients' connections.
enum class ConnectionEnding {
  kClose,      // orderly close (FIN), the client is let go
  kReset,      // abort (RST), the client is let go
  kHalfClose,  // the server's sending side only (FIN); it still reads, so
               // it lets the client go once the peer closes too
  kRefuse,     // stop listening, then close: reconnections are refused
};

// One word each, for traces and summary lines.
const char* ConnectionEndingName(ConnectionEnding ending);

struct SubstituteServerOptions {
  std::string address = "127.0.0.1";  // loopback only
  uint16_t port = 0;                  // 0: an ephemeral port
  bool no_delay = true;               // TCP_NODELAY on accepted sockets
  WriteShape shape;                   // how every write is cut by default
  FeedOptions feed;                   // the server's own traffic
  // Told about connections, drops and the feed's end; called on the
  // server's threads, may be empty.
  std::function<void(const std::string&)> log;
};

class SubstituteServer {
 public:
  explicit SubstituteServer(SubstituteServerOptions options);
  ~SubstituteServer();

  SubstituteServer(const SubstituteServer&) = delete;
  SubstituteServer& operator=(const SubstituteServer&) = delete;

  // Binds, listens and starts the threads; false with a reason in *error
  // (an address that is not loopback, a port in use, a bad replay file).
  bool Start(std::string* error);
  // Closes every client (orderly), stops listening, joins the threads.
  void Stop();

  // The port listened on, known after Start.
  uint16_t port() const { return port_; }
  // "127.0.0.1:PORT".
  std::string endpoint() const;

  // Waits until at least one client is connected; false at the deadline.
  bool WaitForClient(int32_t timeout_ms);
  // Waits until `count` connections have been accepted since Start.
  bool WaitForConnections(int64_t count, int32_t timeout_ms);
  int64_t ConnectionsAccepted() const;
  size_t ClientCount() const;
  std::vector<std::shared_ptr<ClientConnection>> Clients() const;

  // Writes the bytes to every current client, cut as the options' shape (or
  // the given one) says; returns the number of clients that took them all.
  // A client whose write fails is dropped.
  int32_t SendToClients(std::string_view bytes);
  int32_t SendToClients(std::string_view bytes, const WriteShape& shape);
  // Writes each chunk as its own write, pausing delay_ms between two.
  int32_t SendChunks(const std::vector<std::string>& chunks, int32_t delay_ms);
  // One client; false (and the client dropped) when the write failed.
  bool SendTo(const std::shared_ptr<ClientConnection>& client,
              std::string_view bytes, const WriteShape& shape);

  // Ends the current clients' connections: FIN, or RST (SO_LINGER 0).
  void CloseClients() { DropClients(false); }
  void ResetClients() { DropClients(true); }
  void DropClients(bool reset);
  void DropClient(const std::shared_ptr<ClientConnection>& client, bool reset);

  // Ends every current client's connection that way; the serials of the
  // clients it ended. kRefuse leaves the server not listening.
  std::vector<int64_t> EndConnections(ConnectionEnding ending);

  // Closes the listening socket, so new connections are refused; Listen
  // opens it again on the same address and port. Both return when done.
  bool StopListening();
  bool Listen(std::string* error);
  bool listening() const;

  // With a feed: true once it has ended by itself (count, duration, replay).
  bool WaitFinished(int32_t timeout_ms);
  // Plate messages the feed has sent (to at least one client).
  int64_t MessagesSent() const;

  // Passes one line to the options' log, if there is one.
  void Log(const std::string& line) const;

 private:
  bool OpenListener(std::string* error);
  void AcceptLoop();
  void ApplyListenRequest();
  void AcceptOne();
  void PollOnce();
  void RemoveClient(const std::shared_ptr<ClientConnection>& client);
  // Writes the pieces to one client; drops it when the write fails.
  bool SendPieces(const std::shared_ptr<ClientConnection>& client,
                  const std::vector<std::string_view>& pieces,
                  int32_t delay_ms);
  // Cuts bytes by shape, drawing a random offset when the shape asks.
  std::vector<std::string_view> Cut(std::string_view bytes,
                                    const WriteShape& shape);

  const SubstituteServerOptions options_;
  LoopbackAddress address_;
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::shared_ptr<ClientConnection>> clients_;  // by mutex_
  int64_t accepted_ = 0;                                    // by mutex_
  // Listen requests: the accepting thread alone opens and closes the
  // listener, so it never polls a closed descriptor.
  bool want_listening_ = true;      // by mutex_
  bool listening_ = false;          // by mutex_
  int64_t listen_requests_ = 0;     // by mutex_
  int64_t listen_done_ = 0;         // by mutex_
  std::string listen_error_;        // by mutex_
  bool accept_loop_ended_ = false;  // by mutex_
  std::mt19937 rng_;                // by mutex_
  bool started_ = false;            // by mutex_

  StreamSocket listener_;  // accepting thread only, once started
  std::thread accept_thread_;
  std::unique_ptr<TrafficFeeder> feeder_;
};

#endif  // SERVER_SUBSTITUTE_SERVER_H_
