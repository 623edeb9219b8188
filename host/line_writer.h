// Writes output records, one per line, with a timestamp, as JSON or as plain
// text, and flushes each line. On a terminal a status line may stand below
// the others and is rewritten in place. Any thread; lines never interleave.
#ifndef HOST_LINE_WRITER_H_
#define HOST_LINE_WRITER_H_

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>

#include "host/output_record.h"

class LineWriter {
 public:
  // out stays the caller's. terminal: out is an interactive terminal.
  LineWriter(FILE* out, bool json, bool terminal = false)
      : out_(out), json_(json), in_place_(terminal && !json) {}

  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  // Called before each line, outside the writer's lock, so that lines
  // waiting elsewhere (the plug-in's own) are written first.
  void SetBeforeEachLine(std::function<void()> before) {
    before_ = std::move(before);
  }

  void Write(const OutputRecord& record);
  // Write without the call before the line, for the waiting lines
  // themselves.
  void WriteWaiting(const OutputRecord& record);
  // A status line: rewritten in place on a terminal in plain text, else
  // written like any other record.
  void WriteStatus(const OutputRecord& record);
  // Ends a status line shown in place, so that what follows starts on a
  // line of its own.
  void EndStatus();
  bool json() const { return json_; }

 private:
  std::string Line(const OutputRecord& record) const;

  FILE* const out_;
  const bool json_;
  const bool in_place_;
  std::function<void()> before_;  // set before any thread writes
  std::mutex mutex_;              // one line at a time
  std::string status_;            // by mutex_: the status line shown, if any
};

#endif  // HOST_LINE_WRITER_H_
