/*
 * Sends plates and keep-alives to the connected clients from a thread of its own, each by its own
 * timer, until the source, the duration or the message count runs out or Stop is called. Run
 * sleeps until the next due time, then calls SendKeepAlive or SendDuePlate, which returns false
 * when the feed is to end. mutex_ guards stop_requested_ and finished_, and changed_ wakes both
 * the sleeping thread and callers of WaitFinished. The server is held by a plain pointer and has
 * to outlive the thread.
 */
#include "server/traffic_feeder.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "server/substitute_server.h"

namespace {

// Waits are cut into spells of at most this, so no deadline overflows.
constexpr std::chrono::seconds kLongestWait(1);

}  // namespace

// noise_ reads the member options_, as the parameter has been moved from by then, so options_ must
// be declared before noise_.
TrafficFeeder::TrafficFeeder(SubstituteServer* server, FeedOptions options,
                             WriteShape shape,
                             std::unique_ptr<MessageSource> source)
    : server_(server),
      options_(std::move(options)),
      shape_(shape),
      source_(std::move(source)),
      noise_(options_.seed + 1) {}

TrafficFeeder::~TrafficFeeder() { Stop(); }

void TrafficFeeder::Start() {
  thread_ = std::thread(&TrafficFeeder::Run, this);
}

void TrafficFeeder::Stop() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    stop_requested_ = true;
    changed_.notify_all();
  }
  // Joined without the lock, since the thread needs mutex_ to see the request. The joinable() test
  // lets Stop run again from the destructor.
  if (thread_.joinable()) thread_.join();
}

// A feed ended by Stop does not call Finish, so this then waits out the timeout and returns false.
bool TrafficFeeder::WaitFinished(int32_t timeout_ms) {
  std::unique_lock<std::mutex> hold(mutex_);
  return changed_.wait_for(hold, std::chrono::milliseconds(timeout_ms),
                           [this] { return finished_; });
}

// Returns false once a stop is requested, even if the deadline has passed. The loop also covers
// early wake-ups.
bool TrafficFeeder::SleepUntil(Clock::time_point deadline) {
  std::unique_lock<std::mutex> hold(mutex_);
  while (!stop_requested_) {
    Clock::time_point now = Clock::now();
    if (now >= deadline) break;
    changed_.wait_until(hold, std::min(deadline, now + kLongestWait));
  }
  return !stop_requested_;
}

void TrafficFeeder::Finish(const std::string& why) {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    finished_ = true;
    changed_.notify_all();
  }
  server_->Log("feed finished (" + why + "), " +
               std::to_string(messages_sent_.load()) + " messages sent");
}

void TrafficFeeder::Run() {
  try {
    const Clock::time_point start = Clock::now();
    const bool plates = options_.messages_per_second > 0;
    const Clock::duration plate_period =
        plates ? std::chrono::duration_cast<Clock::duration>(
                     std::chrono::duration<double>(
                         1.0 / options_.messages_per_second))
               : Clock::duration::zero();
    const bool keepalives = options_.keepalive_interval_ms > 0;
    const Clock::duration keepalive_period =
        std::chrono::milliseconds(options_.keepalive_interval_ms);
    const bool bounded = options_.duration_ms > 0;
    const Clock::time_point end =
        start + std::chrono::milliseconds(options_.duration_ms);
    // The first plate is due at once, the first keep-alive after one full interval.
    Clock::time_point next_plate = start;
    Clock::time_point next_keepalive = start + keepalive_period;
    for (;;) {
      Clock::time_point wake = Clock::now() + kLongestWait;
      if (bounded) wake = std::min(wake, end);
      if (plates) wake = std::min(wake, next_plate);
      if (keepalives) wake = std::min(wake, next_keepalive);
      if (!SleepUntil(wake)) return;
      Clock::time_point now = Clock::now();
      // Checked before the timers, so a plate due at the same moment is no longer sent.
      if (bounded && now >= end) {
        Finish("duration over");
        return;
      }
      // With a period of 5 ms, a plate due at 100 ms but reached at 130 moves the next one to
      // max(105, 130) = 130.
      if (plates && now >= next_plate) {
        // After a slow write, go on from now rather than in a burst.
        next_plate = std::max(next_plate + plate_period, now);
        if (!SendDuePlate(now)) return;
      }
      if (keepalives && now >= next_keepalive) {
        next_keepalive = std::max(next_keepalive + keepalive_period, now);
        SendKeepAlive();
      }
    }
  } catch (const std::exception& e) {
    // An exception that left the thread function would end the whole program. Finish then releases
    // anyone in WaitFinished.
    std::fprintf(stderr, "substitute server: feeding thread ended: %s\n",
                 e.what());
    Finish("failure");
  }
}

bool TrafficFeeder::SendDuePlate(Clock::time_point now) {
  std::vector<std::shared_ptr<ClientConnection>> clients = server_->Clients();
  // Nothing is used up or counted while nobody listens.
  if (clients.empty()) return true;
  std::string message;
  if (!source_->Next(&message)) {
    Finish("replay finished");
    return false;
  }
  if (options_.insert_garbage) message = noise_.MakeGarbage() + message;
  bool delivered = false;
  for (const auto& client : clients) {
    if (server_->SendTo(client, message, shape_)) {
      client->CountMessage();
      delivered = true;
    }
  }
  // Counted once however many clients got it; each connection keeps its own count for drop_after.
  if (delivered) messages_sent_.fetch_add(1);
  // Comes before the count check, so the last message can still drop a client.
  if (!DropAfterLimit(clients, now)) return false;
  if (options_.max_messages > 0 &&
      messages_sent_.load() >= options_.max_messages) {
    Finish("message count reached");
    return false;
  }
  return true;
}

void TrafficFeeder::SendKeepAlive() {
  for (const auto& client : server_->Clients()) {
    server_->SendTo(client, PlateMessageMaker::KeepAlive(), shape_);
  }
}

bool TrafficFeeder::DropAfterLimit(
    const std::vector<std::shared_ptr<ClientConnection>>& clients,
    Clock::time_point now) {
  if (options_.drop_after <= 0) return true;
  bool dropped = false;
  for (const auto& client : clients) {
    // The dropped() test keeps a client that is already going from being dropped, and starting a
    // pause, a second time.
    if (!client->dropped() && client->messages_sent() >= options_.drop_after) {
      server_->DropClient(client, options_.reset_on_drop);
      dropped = true;
    }
  }
  if (!dropped || options_.refuse_ms <= 0) return true;
  server_->StopListening();
  // The pause blocks the feeding thread, so plates and keep-alives for other clients wait too.
  // Stop cuts it short, and this method then returns without listening again.
  if (!SleepUntil(now + std::chrono::milliseconds(options_.refuse_ms))) {
    return false;
  }
  std::string error;
  if (!server_->Listen(&error)) {
    Finish("cannot listen again: " + error);
    return false;
  }
  return true;
}
