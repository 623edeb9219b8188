/*
 * Checks each message handed to Take for wholeness, channel and order, and keeps the totals under
 * one mutex. Parsing runs before the lock, so delivering threads hold each other up only for the
 * counting. Each delivery then wakes WaitForDelivered, while Snapshot copies the totals out in one
 * consistent state.
 */
#include "tests/soak/soak_tally.h"

#include <chrono>
#include <cstdlib>
#include <string_view>

#include "framing/frame_tags.h"

namespace {

// The content of the first element named by the tags; false when missing.
bool ElementText(std::string_view text, std::string_view open,
                 std::string_view close, std::string_view* content) {
  const size_t start = text.find(open);
  if (start == std::string_view::npos) return false;
  const size_t from = start + open.size();
  const size_t end = text.find(close, from);
  if (end == std::string_view::npos) return false;
  *content = text.substr(from, end - from);
  return true;
}

// "P-000042" -> 42; 0 for anything else.
int64_t PostNumber(std::string_view post_id) {
  if (post_id.size() < 3 || post_id.substr(0, 2) != "P-") return 0;
  int64_t number = 0;
  for (char c : post_id.substr(2)) {
    if (c < '0' || c > '9') return 0;
    // For P-000042 the number runs 0, 4, 42. P-000000 also yields 0, which Take counts as
    // corrupted, so posts must be numbered from 1.
    number = number * 10 + (c - '0');
  }
  return number;
}

}  // namespace

SoakTally::SoakTally(std::map<int64_t, int32_t> channel_numbers)
    : channel_numbers_(std::move(channel_numbers)) {}

void SoakTally::Take(const test_host::MetadataCall& call) {
  const int64_t channel_id = call.channel_id;
  const std::string_view message = call.text;
  std::string_view post_id;
  std::string_view channel;
  // The length is tested first so that the two tags cannot overlap and the subtraction below
  // cannot wrap round.
  const bool whole =
      message.size() >= kOpenTag.size() + kCloseTag.size() &&
      message.substr(0, kOpenTag.size()) == kOpenTag &&
      message.substr(message.size() - kCloseTag.size()) == kCloseTag &&
      message.find('\0') == std::string_view::npos;
  const int64_t post =
      whole && ElementText(message, "<PostId>", "</PostId>", &post_id)
          ? PostNumber(post_id)
          : 0;
  const bool has_channel =
      ElementText(message, "<channel>", "</channel>", &channel);
  // atoi needs a terminated string, which a view into the message is not.
  const int32_t number =
      has_channel ? std::atoi(std::string(channel).c_str()) : -1;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++counts_.delivered;
    const auto found = channel_numbers_.find(channel_id);
    if (post == 0) {
      ++counts_.corrupted;
    } else if (found == channel_numbers_.end()) {
      ++counts_.unknown_channel;
    } else if (found->second != number) {
      ++counts_.misrouted;
    }
    // Each message has one target channel, so PostIds rise strictly.
    if (post != 0) {
      // After 5 and 7, a 6 or a second 7 counts here and the mark stays at 7; the gap itself goes
      // uncounted.
      if (post <= last_post_) ++counts_.out_of_order;
      if (post > last_post_) last_post_ = post;
    }
  }
  changed_.notify_all();
}

SoakCounts SoakTally::Snapshot() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return counts_;
}

// Corrupted and misrouted messages count towards the total too. On time-out the result is whether
// the count has been reached by then.
bool SoakTally::WaitForDelivered(int64_t count, int64_t timeout_ms) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                           [&] { return counts_.delivered >= count; });
}
