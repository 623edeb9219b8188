// Receives what the model delivers through the two host callbacks, prints a
// line for each message and notification code and keeps the counts for the
// summary and the status line. The callbacks run on the plug-in's threads;
// every operation may be called from any thread. Must outlive the model's
// last callback.
#ifndef HOST_EVENT_PRINTER_H_
#define HOST_EVENT_PRINTER_H_

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "host/line_writer.h"
#include "host/output_record.h"

// What has arrived so far.
struct DeliveryTotals {
  int64_t messages = 0;     // distinct messages, whatever their channels
  int64_t deliveries = 0;   // metadata callbacks, one per message and channel
  int64_t after_count = 0;  // messages that came after --count was reached
  std::map<int64_t, int64_t> per_channel;  // deliveries by host channel id
  std::map<int, int64_t> codes;            // notification codes by code
  int last_code = 0;                       // 0 before the first code
  int64_t last_delivery_ms = -1;           // steady clock; -1 before any
};

class EventPrinter {
 public:
  // limit > 0: messages after the first `limit` are counted as after_count
  // and not printed. print_messages false: messages are only counted.
  EventPrinter(LineWriter* writer, int64_t limit, bool print_messages = true);

  EventPrinter(const EventPrinter&) = delete;
  EventPrinter& operator=(const EventPrinter&) = delete;

  // The host callbacks; context is the EventPrinter. They never throw.
  static void OnMetadata(int64_t model_id, int64_t channel_id, const char* text,
                         int length, void* context);
  static void OnNotify(int64_t model_id, int code, void* context);

  // The model calls the metadata callback once per target channel, one
  // after the other, with the same bytes: a delivery with the bytes of the
  // one before, to a channel that message has not reached yet, is the same
  // message.
  void PrintMessage(int64_t channel_id, const char* text, int length);
  void PrintNotify(int code);

  int64_t messages() const;
  DeliveryTotals Totals() const;
  // messages=N deliveries=N per_channel={...} codes={...} after_count=N.
  OutputRecord Summary() const;

  // What a notification code means to the host.
  static const char* CodeMeaning(int code);
  // The record printed for one message (also used by tests).
  static OutputRecord MessageRecord(int64_t channel_id, const char* text,
                                    int length);

 private:
  LineWriter* const writer_;
  const int64_t limit_;
  const bool print_messages_;
  mutable std::mutex mutex_;
  DeliveryTotals totals_;            // by mutex_
  std::string last_bytes_;           // by mutex_
  std::set<int64_t> last_channels_;  // by mutex_
  bool last_counted_ = false;        // by mutex_
};

#endif  // HOST_EVENT_PRINTER_H_
