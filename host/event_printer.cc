#include "host/event_printer.h"

#include <cstdio>
#include <exception>
#include <string_view>

#include "mds/plugin_model.h"
#include "veduri/lpr_event.h"

namespace {

// Adds the element's content when the message holds it.
void AddElement(std::string_view message, const char* key,
                std::string_view open_tag, std::string_view close_tag,
                OutputRecord* record) {
  std::string content;
  if (ExtractTagText(message, open_tag, close_tag, &content)) {
    record->Text(key, content);
  }
}

}  // namespace

EventPrinter::EventPrinter(LineWriter* writer, int64_t limit)
    : writer_(writer), limit_(limit) {}

void EventPrinter::OnMetadata(int64_t /*model_id*/, int64_t channel_id,
                              const char* text, int length, void* context) {
  // No exception may travel back into the plug-in's thread.
  try {
    static_cast<EventPrinter*>(context)->PrintMessage(channel_id, text, length);
  } catch (const std::exception& e) {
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
  record.Number("channel_id", channel_id).Number("bytes", length);
  AddElement(message, "channel", "<channel>", "</channel>", &record);
  AddElement(message, "post_id", "<PostId>", "</PostId>", &record);
  AddElement(message, "plate", "<Plate>", "</Plate>", &record);
  return record;
}

void EventPrinter::PrintMessage(int64_t channel_id, const char* text,
                                int length) {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    if (limit_ > 0 && messages_ >= limit_) {
      ++ignored_;
      return;
    }
    ++messages_;
    ++per_channel_[std::to_string(channel_id)];
  }
  OutputRecord record = MessageRecord(channel_id, text, length);
  if (writer_->json() && text != nullptr && length > 0) {
    record.Text("text", std::string_view(text, static_cast<size_t>(length)));
  }
  writer_->Write(record);
}

void EventPrinter::PrintNotify(int code) {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    ++codes_[std::to_string(code)];
  }
  writer_->Write(OutputRecord("notify")
                     .Number("code", code)
                     .Text("meaning", CodeMeaning(code)));
}

int64_t EventPrinter::messages() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return messages_;
}

OutputRecord EventPrinter::Summary() const {
  std::lock_guard<std::mutex> hold(mutex_);
  OutputRecord record("summary");
  record.Number("messages", messages_)
      .Counts("per_channel", per_channel_)
      .Counts("codes", codes_);
  if (ignored_ > 0) record.Number("ignored", ignored_);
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
