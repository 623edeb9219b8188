#include "host/line_writer.h"

#include "tools/utc_time.h"

namespace {

// Back to the start of the line and clear it.
constexpr const char* kClearLine = "\r\033[K";

}  // namespace

std::string LineWriter::Line(const OutputRecord& record) const {
  std::string time = FormatUtcTimestamp(NowUnixMs());
  return json_ ? record.Json(time) : record.Plain(time);
}

void LineWriter::Write(const OutputRecord& record) {
  if (before_) before_();
  WriteWaiting(record);
}

void LineWriter::WriteWaiting(const OutputRecord& record) {
  // Stamped under the lock, so the times of the lines never go backwards.
  std::lock_guard<std::mutex> hold(mutex_);
  std::string line = Line(record) + '\n';
  // The status line steps aside for the record and comes back below it.
  if (!status_.empty()) line = kClearLine + line + status_;
  std::fwrite(line.data(), 1, line.size(), out_);
  std::fflush(out_);
}

void LineWriter::WriteStatus(const OutputRecord& record) {
  if (!in_place_) {
    Write(record);
    return;
  }
  std::lock_guard<std::mutex> hold(mutex_);
  std::string line = Line(record);
  status_ = line;
  line = kClearLine + line;
  std::fwrite(line.data(), 1, line.size(), out_);
  std::fflush(out_);
}

void LineWriter::EndStatus() {
  std::lock_guard<std::mutex> hold(mutex_);
  if (status_.empty()) return;
  status_.clear();
  std::fputc('\n', out_);
  std::fflush(out_);
}
