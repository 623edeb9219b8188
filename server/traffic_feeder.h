// The substitute server's own traffic, sent on a thread of its own: plate
// messages at a rate, WatchDog keep-alives at an interval, drops after N
// messages with an optional spell of refused connections. It ends by itself
// at its message count, its duration or the end of a replay. Owned, started
// and stopped by SubstituteServer; WaitFinished may be called from any thread.
#ifndef SERVER_TRAFFIC_FEEDER_H_
#define SERVER_TRAFFIC_FEEDER_H_

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/message_source.h"
#include "server/plate_message.h"
#include "server/write_shape.h"

class ClientConnection;
class SubstituteServer;

struct FeedOptions {
  bool enabled = false;                   // false: only the caller sends
  std::vector<int32_t> channels{1};       // round robin for generated plates
  double messages_per_second = 1.0;       // 0: no plate messages
  int32_t keepalive_interval_ms = 0;      // 0: no keep-alives
  std::string replay_path;                // empty: generated plates
  bool replay_raw = false;                // the file is one chunk of raw bytes
  std::vector<std::string> replay_items;  // used when no replay_path is set
  int64_t max_messages = 0;               // 0: no limit
  int64_t duration_ms = 0;                // 0: no limit
  bool insert_garbage = false;            // noise before every plate message
  int64_t drop_after = 0;                 // 0: never drop
  bool reset_on_drop = false;             // drop with RST instead of FIN
  int32_t refuse_ms = 0;  // after a drop, not listening this long
  uint32_t seed = 1;
};

class TrafficFeeder {
 public:
  TrafficFeeder(SubstituteServer* server, FeedOptions options, WriteShape shape,
                std::unique_ptr<MessageSource> source);
  ~TrafficFeeder();

  TrafficFeeder(const TrafficFeeder&) = delete;
  TrafficFeeder& operator=(const TrafficFeeder&) = delete;

  void Start();
  // Ends the thread and joins it; safe to call twice.
  void Stop();

  // True once the feed has ended by itself (count, duration, replay end).
  bool WaitFinished(int32_t timeout_ms);
  int64_t messages_sent() const { return messages_sent_.load(); }

 private:
  using Clock = std::chrono::steady_clock;

  void Run();
  // Each returns false when the feed is over.
  bool SendDuePlate(Clock::time_point now);
  bool DropAfterLimit(
      const std::vector<std::shared_ptr<ClientConnection>>& clients,
      Clock::time_point now);
  void SendKeepAlive();
  // Waits until deadline or Stop; false on Stop.
  bool SleepUntil(Clock::time_point deadline);
  void Finish(const std::string& why);

  SubstituteServer* const server_;
  const FeedOptions options_;
  const WriteShape shape_;
  const std::unique_ptr<MessageSource> source_;
  PlateMessageMaker noise_;

  std::mutex mutex_;
  std::condition_variable changed_;
  bool stop_requested_ = false;  // guarded by mutex_
  bool finished_ = false;        // guarded by mutex_
  std::atomic<int64_t> messages_sent_{0};
  std::thread thread_;
};

#endif  // SERVER_TRAFFIC_FEEDER_H_
