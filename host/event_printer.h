// Receives what the model delivers through the two host callbacks, prints a
// line for each message and notification code and keeps the counts for the
// summary. The callbacks run on the plug-in's threads; every operation may be
// called from any thread. Must outlive the model's last callback.
#ifndef HOST_EVENT_PRINTER_H_
#define HOST_EVENT_PRINTER_H_

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "host/line_writer.h"
#include "host/output_record.h"

class EventPrinter {
 public:
  // limit > 0: messages after the first `limit` are counted as ignored and
  // not printed.
  EventPrinter(LineWriter* writer, int64_t limit);

  EventPrinter(const EventPrinter&) = delete;
  EventPrinter& operator=(const EventPrinter&) = delete;

  // The host callbacks; context is the EventPrinter. They never throw.
  static void OnMetadata(int64_t model_id, int64_t channel_id, const char* text,
                         int length, void* context);
  static void OnNotify(int64_t model_id, int code, void* context);

  void PrintMessage(int64_t channel_id, const char* text, int length);
  void PrintNotify(int code);

  // Messages printed so far.
  int64_t messages() const;
  // messages=N per_channel={...} codes={...} [ignored=N].
  OutputRecord Summary() const;

  // What a notification code means to the host.
  static const char* CodeMeaning(int code);
  // The record printed for one message (also used by tests).
  static OutputRecord MessageRecord(int64_t channel_id, const char* text,
                                    int length);

 private:
  LineWriter* const writer_;
  const int64_t limit_;
  mutable std::mutex mutex_;
  int64_t messages_ = 0;                        // by mutex_
  int64_t ignored_ = 0;                         // by mutex_
  std::map<std::string, int64_t> per_channel_;  // by mutex_
  std::map<std::string, int64_t> codes_;        // by mutex_
};

#endif  // HOST_EVENT_PRINTER_H_
