/*
 * Turns the model's callbacks into counts and printed lines. The static callbacks recover the
 * printer from the context pointer and hand over to PrintMessage or PrintNotify, which update the
 * shared totals under mutex_ and write only after releasing it. Consecutive deliveries of equal
 * bytes to different channels fold into one message, so the counts depend on delivery order.
 * Summary works from a copy of the totals.
 */
#include "host/event_printer.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <string_view>

#include "mds/plugin_model.h"

namespace {

int64_t SteadyNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Adds the text between the first <name> and the first </name> after it,
// as it stands in the message.
void AddElement(std::string_view message, const char* key,
                std::string_view name, OutputRecord* record) {
  const std::string open = "<" + std::string(name) + ">";
  const std::string close = "</" + std::string(name) + ">";
  const size_t start = message.find(open);
  if (start == std::string_view::npos) return;
  // The search starts behind the opening tag. In "<PostId>7</PostId>" start is 0, the tag is 8
  // long and end is 9, which leaves 9 - 0 - 8 = 1 character, "7". A tag with attributes does not
  // match, and the key is then left out.
  const size_t end = message.find(close, start + open.size());
  if (end == std::string_view::npos) return;
  record->Text(key,
               message.substr(start + open.size(), end - start - open.size()));
}

// Text keys sort as text, so "10" comes before "2".
std::map<std::string, int64_t> ByText(const std::map<int64_t, int64_t>& in) {
  std::map<std::string, int64_t> out;
  for (const auto& entry : in) out[std::to_string(entry.first)] = entry.second;
  return out;
}

}  // namespace

EventPrinter::EventPrinter(LineWriter* writer, int64_t limit,
                           bool print_messages)
    : writer_(writer), limit_(limit), print_messages_(print_messages) {}

void EventPrinter::OnMetadata(int64_t /*model_id*/, int64_t channel_id,
                              const char* text, int length, void* context) {
  // No exception may travel back into the plug-in's thread.
  try {
    static_cast<EventPrinter*>(context)->PrintMessage(channel_id, text, length);
  } catch (const std::exception& e) {
    // The counts may already include this message, because PrintMessage updates them before it
    // writes.
    std::fprintf(stderr, "mds_host: cannot print a message: %s\n", e.what());
  }
}

void EventPrinter::OnNotify(int64_t /*model_id*/, int code, void* context) {
  try {
    static_cast<EventPrinter*>(context)->PrintNotify(code);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mds_host: cannot print a code: %s\n", e.what());
  }
}

OutputRecord EventPrinter::MessageRecord(int64_t channel_id, const char* text,
                                         int length) {
  std::string_view message;
  if (text != nullptr && length > 0) {
    message = std::string_view(text, static_cast<size_t>(length));
  }
  OutputRecord record("message");
  record.Id("channel_id", channel_id).Number("bytes", length);
  AddElement(message, "channel", "channel", &record);
  AddElement(message, "post_id", "PostId", &record);
  AddElement(message, "plate", "Plate", &record);
  return record;
}

void EventPrinter::PrintMessage(int64_t channel_id, const char* text,
                                int length) {
  std::string_view bytes;
  if (text != nullptr && length > 0) {
    bytes = std::string_view(text, static_cast<size_t>(length));
  }
  {
    std::lock_guard<std::mutex> hold(mutex_);
    // The test for an empty set matters for the very first delivery: last_bytes_ starts empty, so
    // an empty message would otherwise pass as a repeat and never be counted.
    const bool same_message = bytes == last_bytes_ &&
                              last_channels_.count(channel_id) == 0 &&
                              !last_channels_.empty();
    if (!same_message) {
      last_bytes_.assign(bytes.data(), bytes.size());
      last_channels_.clear();
      // Decided once per message and kept for its other channels. With limit_ 1, A to channels 1
      // and 2 gives messages 1 and deliveries 2; A to channel 1 again is a new message and raises
      // after_count.
      last_counted_ = limit_ <= 0 || totals_.messages < limit_;
      ++(last_counted_ ? totals_.messages : totals_.after_count);
    }
    last_channels_.insert(channel_id);
    // Late messages leave deliveries, per_channel and last_delivery_ms untouched.
    if (!last_counted_) return;
    ++totals_.deliveries;
    ++totals_.per_channel[channel_id];
    totals_.last_delivery_ms = SteadyNowMs();
  }
  if (!print_messages_) return;
  OutputRecord record = MessageRecord(channel_id, text, length);
  if (writer_->json()) record.Text("text", bytes);
  writer_->Write(record);
}

void EventPrinter::PrintNotify(int code) {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    // Codes are counted and printed whatever limit_ and print_messages_ say.
    ++totals_.codes[code];
    totals_.last_code = code;
  }
  writer_->Write(OutputRecord("notify")
                     .Number("code", code)
                     .Text("meaning", CodeMeaning(code)));
}

int64_t EventPrinter::messages() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return totals_.messages;
}

DeliveryTotals EventPrinter::Totals() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return totals_;
}

OutputRecord EventPrinter::Summary() const {
  // Totals takes mutex_ itself; holding it here as well would deadlock, since std::mutex is not
  // recursive.
  const DeliveryTotals totals = Totals();
  std::map<std::string, int64_t> codes;
  for (const auto& entry : totals.codes) {
    codes[std::to_string(entry.first)] = entry.second;
  }
  OutputRecord record("summary");
  record.Number("messages", totals.messages)
      .Number("deliveries", totals.deliveries)
      .Counts("per_channel", ByText(totals.per_channel))
      .Counts("codes", codes)
      .Number("after_count", totals.after_count);
  return record;
}

const char* EventPrinter::CodeMeaning(int code) {
  switch (code) {
    case kNotifyConnectionLost:
      return "connection lost or model stopped";
    case kNotifyConnectionRestored:
      return "connection made or model running";
    default:
      return "unknown code";
  }
}
