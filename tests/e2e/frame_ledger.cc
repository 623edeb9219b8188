/*
 * Keeps recorded frames by post id and in recording order, and judges received calls against them.
 * Record fills both containers under one lock, and Check reads them under the same lock. Check
 * finds each call's frame through PostIdOf and sorts the problems into a LedgerReport, which
 * Describe turns into text.
 */
#include "tests/e2e/frame_ledger.h"

#include <set>

namespace e2e {

using test_host::MetadataCall;
namespace {

constexpr size_t kShownPerKind = 5;

// Seven ids print as the count 7, the first five ids and " ..."; an empty list adds nothing, so a
// report without problems shows just its delivered line.
void DescribeKind(const char* kind, const std::vector<std::string>& ids,
                  std::string* text) {
  if (ids.empty()) return;
  *text += std::to_string(ids.size()) + " " + kind + ":";
  for (size_t i = 0; i < ids.size() && i < kShownPerKind; ++i) {
    *text += " " + ids[i];
  }
  if (ids.size() > kShownPerKind) *text += " ...";
  *text += "\n";
}

}  // namespace

std::string PostIdOf(const std::string& frame) {
  static const std::string kOpen = "<PostId>";
  static const std::string kClose = "</PostId>";
  const size_t open = frame.find(kOpen);
  if (open == std::string::npos) return std::string();
  const size_t start = open + kOpen.size();
  // Searching from start ignores a closing tag that comes before the opening one.
  const size_t close = frame.find(kClose, start);
  if (close == std::string::npos) return std::string();
  return frame.substr(start, close - start);
}

std::string LedgerReport::Describe() const {
  std::string text = std::to_string(delivered) + " delivered\n";
  DescribeKind("missing", missing, &text);
  DescribeKind("duplicated", duplicated, &text);
  DescribeKind("corrupted", corrupted, &text);
  DescribeKind("out of order", out_of_order, &text);
  return text;
}

void FrameLedger::Record(const std::string& frame, bool must_arrive) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string post_id = PostIdOf(frame);
  Entry& entry = by_post_id_[post_id];
  entry.frame = frame;
  // Taken before the push, so the first frame gets order 0, its index in order_.
  entry.order = order_.size();
  entry.must_arrive = must_arrive;
  order_.push_back(post_id);
}

size_t FrameLedger::MustArriveCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t count = 0;
  for (const auto& item : by_post_id_) {
    if (item.second.must_arrive) ++count;
  }
  return count;
}

std::vector<std::string> FrameLedger::MustArrive() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> frames;
  for (const std::string& post_id : order_) {
    const Entry& entry = by_post_id_.at(post_id);
    if (entry.must_arrive) frames.push_back(entry.frame);
  }
  return frames;
}

LedgerReport FrameLedger::Check(const std::vector<MetadataCall>& calls,
                                int64_t channel_id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  LedgerReport report;
  std::set<std::string> seen;
  bool any = false;
  size_t last_order = 0;
  for (const MetadataCall& call : calls) {
    if (call.channel_id != channel_id) continue;
    ++report.delivered;
    const std::string post_id = PostIdOf(call.text);
    const auto found = by_post_id_.find(post_id);
    // A frame is delivered whole or not at all, tags included.
    if (found == by_post_id_.end() || found->second.frame != call.text ||
        call.length != static_cast<int>(call.text.size())) {
      report.corrupted.push_back(post_id.empty() ? "(no PostId)" : post_id);
      continue;
    }
    // Corrupted calls never reach seen, so a frame that had to arrive but came only corrupted is
    // reported as missing too.
    if (!seen.insert(post_id).second) {
      report.duplicated.push_back(post_id);
      continue;
    }
    if (any && found->second.order < last_order) {
      report.out_of_order.push_back(post_id);
    }
    any = true;
    // Moves on even after a late frame, so each call is compared with the last accepted one:
    // orders 0, 2, 1, 3 report only 1, and 2, 0, 1 report only 0.
    last_order = found->second.order;
  }
  for (const std::string& post_id : order_) {
    if (by_post_id_.at(post_id).must_arrive && seen.count(post_id) == 0) {
      report.missing.push_back(post_id);
    }
  }
  return report;
}

}  // namespace e2e
