#include "host/line_writer.h"

#include <string>

#include "server/utc_time.h"

void LineWriter::Write(const OutputRecord& record) {
  std::string time = FormatUtcTimestamp(NowUnixMs());
  std::string line = json_ ? record.Json(time) : record.Plain(time);
  line += '\n';
  std::lock_guard<std::mutex> hold(mutex_);
  std::fwrite(line.data(), 1, line.size(), out_);
  std::fflush(out_);
}
