// Writes output records, one per line, with a timestamp, as JSON or as plain
// text, and flushes each line. Any thread; lines never interleave.
#ifndef HOST_LINE_WRITER_H_
#define HOST_LINE_WRITER_H_

#include <cstdio>
#include <mutex>

#include "host/output_record.h"

class LineWriter {
 public:
  // out stays the caller's.
  LineWriter(FILE* out, bool json) : out_(out), json_(json) {}

  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  void Write(const OutputRecord& record);
  bool json() const { return json_; }

 private:
  FILE* const out_;
  const bool json_;
  std::mutex mutex_;  // one line at a time
};

#endif  // HOST_LINE_WRITER_H_
