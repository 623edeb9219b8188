/*
 * Follows a trace file and keeps the figures of its latest complete counts line. Open picks the
 * file from the environment variable or makes a private one, and the constructor fixes where
 * reading starts. Poll reads on from that offset, joins the new bytes to any unfinished line and
 * passes whole lines to ParseCountsLine; AddTo then copies the known figures into a record.
 */
#include "host/trace_counts.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>
#include <vector>

namespace {

constexpr char kCountsMark[] = " counts ";

// The order the figures are shown in.
const std::vector<std::string>& ShownKeys() {
  static const std::vector<std::string> keys = {
      "received",   "unrouted", "last_unrouted", "unaddressed",
      "keepalives", "losses",   "reconnections"};
  return keys;
}

// The random number and the clock ticks keep names of parallel runs apart. If no temporary folder
// is found, the path is empty and the file lands in the current directory.
std::string PrivatePath() {
  std::random_device device;
  const auto ticks =
      std::chrono::steady_clock::now().time_since_epoch().count();
  std::error_code error;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path(error);
  return (folder / ("mds_host-trace-" + std::to_string(device()) + "-" +
                    std::to_string(ticks) + ".log"))
      .string();
}

}  // namespace

std::unique_ptr<TraceCounts> TraceCounts::Open(bool private_file) {
  std::string value;
  if (ReadProcessEnvironment(kVariable, &value) && !value.empty()) {
    if (value == "0" || value == "1") return nullptr;
    return std::make_unique<TraceCounts>(value, false);
  }
  if (!private_file) return nullptr;
  const std::string path = PrivatePath();
  // Set before the file is created, so a failure here leaves no file behind.
  if (!SetProcessEnvironment(kVariable, path)) return nullptr;
  return std::make_unique<TraceCounts>(path, true);
}

TraceCounts::TraceCounts(std::string path, bool owned)
    : path_(std::move(path)), owned_(owned), offset_(0) {
  // Creates the file empty, so the offset taken below is 0.
  if (owned_) std::ofstream(path_, std::ios::binary | std::ios::trunc);
  // What an earlier run left in the integrator's file is not this run's.
  std::ifstream file(path_, std::ios::binary | std::ios::ate);
  // Opened at its end, the stream's position is the file size. A missing file leaves 0, so one
  // made later is read whole.
  if (file) offset_ = static_cast<int64_t>(file.tellg());
}

TraceCounts::~TraceCounts() {
  if (!owned_) return;
  std::error_code error;
  std::filesystem::remove(path_, error);
}

// Opened afresh each time: a stream kept open may not see what another
// module appends after it met the end (the C runtimes of Windows).
void TraceCounts::Poll() {
  std::ifstream file(path_, std::ios::binary);
  if (!file) return;
  file.seekg(offset_);
  char chunk[4096];
  for (;;) {
    file.read(chunk, sizeof(chunk));
    // The last, short read fails the stream but still reports its bytes; the read after it gets 0
    // and ends the loop.
    const std::streamsize got = file.gcount();
    if (got <= 0) break;
    offset_ += got;
    partial_.append(chunk, static_cast<size_t>(got));
  }
  size_t start = 0;
  for (size_t end; (end = partial_.find('\n', start)) != std::string::npos;
       start = end + 1) {
    // The result can be ignored: other lines leave counts_ as it was, and the last counts line
    // wins.
    ParseCountsLine(partial_.substr(start, end - start), &counts_);
  }
  // Keeps only what follows the last line feed: after "ab\ncd", "cd" waits for the next poll.
  partial_.erase(0, start);
}

void TraceCounts::AddTo(OutputRecord* record) const {
  for (const std::string& key : ShownKeys()) {
    auto found = counts_.find(key);
    if (found != counts_.end()) record->Number(key, found->second);
  }
}

bool TraceCounts::ParseCountsLine(const std::string& line,
                                  std::map<std::string, int64_t>* counts) {
  const size_t mark = line.find(kCountsMark);
  if (mark == std::string::npos) return false;
  // The array's size includes its terminating null, hence the minus one.
  std::istringstream words(line.substr(mark + sizeof(kCountsMark) - 1));
  // Collected apart, so a bad word late in the line leaves the caller's map unchanged.
  std::map<std::string, int64_t> read;
  for (std::string word; words >> word;) {
    const size_t equals = word.find('=');
    if (equals == std::string::npos) return false;
    const std::string value = word.substr(equals + 1);
    if (value == "-") continue;
    try {
      size_t used = 0;
      // Throws when there is no number or it overflows; for 3x it stops after one of two
      // characters, which the length check catches.
      const long long number = std::stoll(value, &used);
      if (used != value.size()) return false;
      read[word.substr(0, equals)] = number;
    } catch (const std::exception&) {
      return false;
    }
  }
  // A line's figures replace the last line's, so a number gone stays gone.
  *counts = std::move(read);
  return true;
}
