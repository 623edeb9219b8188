// Runs the message-element functions on arbitrary text, with the routing tags
// and with tags taken from the input, and aborts when a result breaks what
// the functions promise or differs from a plain reading of the same rules
// (one search per tag, the content copied out, then atoi); and aborts when a
// form of the tag scan differs from a byte-by-byte reading.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framing/lpr_event.h"
#include "framing/tag_scan.h"
#include "sysutils/number_text.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool HasBlank(const std::string& text) {
  return text.find_first_of("\r\n ") != std::string::npos;
}

void CheckExtract(std::string_view text, std::string_view open_tag,
                  std::string_view close_tag) {
  const std::string untouched = "\x01untouched";
  std::string content = untouched;
  const bool found = ExtractTagText(text, open_tag, close_tag, &content);
  const bool both = text.find(open_tag) != std::string_view::npos &&
                    text.find(close_tag) != std::string_view::npos;
  Check(found == both);
  if (!found) {
    Check(content == untouched);
    return;
  }
  Check(!HasBlank(content));
  Check(content.size() + open_tag.size() <= text.size());
}

// The rules read plainly: each tag searched from the start of the text.
bool ReferenceExtract(std::string_view text, std::string_view open_tag,
                      std::string_view close_tag, std::string* content) {
  const size_t open = text.find(open_tag);
  const size_t close = text.find(close_tag);
  if (open == std::string_view::npos || close == std::string_view::npos) {
    return false;
  }
  content->clear();
  for (size_t i = open + open_tag.size(); i < close; ++i) {
    if (text[i] != '\r' && text[i] != '\n' && text[i] != ' ') {
      content->push_back(text[i]);
    }
  }
  return true;
}

bool ReferenceWatchDog(std::string_view text) {
  const size_t start = text.find("<Event>");
  const size_t stop = text.find("</Event>");
  if (start == std::string_view::npos || stop == std::string_view::npos) {
    return false;
  }
  return stop >= start + 7 && text.substr(start + 7, stop - start - 7) ==
                                  std::string_view("WatchDog");
}

void CheckAgainstReference(std::string_view text) {
  Check(IsWatchDog(text) == ReferenceWatchDog(text));
  std::string number_text;
  std::string post_id_text;
  const bool has_channel =
      ReferenceExtract(text, "<channel>", "</channel>", &number_text);
  const bool has_post_id =
      ReferenceExtract(text, "<PostId>", "</PostId>", &post_id_text);
  const int32_t kUnset = -77;
  int32_t channel = kUnset;
  std::string post_id = "\x01untouched";
  Check(ParseChannelAndPostId(text, &channel, &post_id) ==
        (has_channel && has_post_id));
  Check(channel == (has_channel ? AtoiSaturated(number_text) : kUnset));
  Check(post_id == (has_post_id ? post_id_text : "\x01untouched"));
  int32_t channel_only = kUnset;
  Check(ParseChannelAndPostId(text, &channel_only, nullptr) ==
        (has_channel && has_post_id));
  Check(channel_only == channel);
}

template <uint32_t (*Scan)(const char*, size_t)>
void CheckTagScan(std::string_view text) {
  size_t next = 0;
  ForEachTagStartBy<Scan>(text, [&](size_t at) {
    Check(text.find(kTagStart, next) == at);
    next = at + 1;
    return true;
  });
  Check(text.find(kTagStart, next) == std::string_view::npos);
}

void CheckTagScans(std::string_view text) {
  CheckTagScan<TagStartsPlain>(text);
#if defined(MDS_HAVE_X86_TARGETS)
  if (CpuRuns(VectorSet::kSse2)) CheckTagScan<TagStartsSse2>(text);
#endif
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  CheckAgainstReference(text);
  CheckTagScans(text);
  if (IsWatchDog(text)) {
    Check(text.find("<Event>WatchDog</Event>") != std::string_view::npos);
  }

  CheckExtract(text, "<channel>", "</channel>");
  CheckExtract(text, "<PostId>", "</PostId>");
  // Tags from the input: two lengths, then the tags, then the text.
  if (size >= 2) {
    const size_t open_length = data[0] % 12;
    const size_t close_length = data[1] % 12;
    if (size >= 2 + open_length + close_length) {
      const std::string_view rest = text.substr(2);
      CheckExtract(rest.substr(open_length + close_length),
                   rest.substr(0, open_length),
                   rest.substr(open_length, close_length));
    }
  }

  int32_t channel = -1;
  std::string post_id = "\x01untouched";
  const bool routed = ParseChannelAndPostId(text, &channel, &post_id);
  std::string channel_text;
  std::string post_id_text;
  Check(routed ==
        (ExtractTagText(text, "<channel>", "</channel>", &channel_text) &&
         ExtractTagText(text, "<PostId>", "</PostId>", &post_id_text)));
  if (routed) Check(post_id == post_id_text);
  return 0;
}
