/*
 * Picks fields out of a server message by plain text search, not with an XML parser: tags match
 * exactly, case included, and the first occurrence of each one counts.
 */
#include "veduri/lpr_event.h"

#include "properties/number_text.h"

namespace {

constexpr std::string_view kEventOpen = "<Event>";
constexpr std::string_view kEventClose = "</Event>";
constexpr std::string_view kWatchDog = "WatchDog";

}  // namespace

bool IsWatchDog(std::string_view message) {
  const size_t start = message.find(kEventOpen);
  const size_t stop = message.find(kEventClose);
  if (start == std::string_view::npos || stop == std::string_view::npos) {
    return false;
  }
  const size_t inner = start + kEventOpen.size();
  // With the close tag before the open one, the unsigned difference would wrap; the first test
  // rules that out.
  return stop >= inner && message.substr(inner, stop - inner) == kWatchDog;
}

bool ExtractTagText(std::string_view text, std::string_view open_tag,
                    std::string_view close_tag, std::string* content) {
  const size_t open = text.find(open_tag);
  const size_t close = text.find(close_tag);
  if (open == std::string_view::npos || close == std::string_view::npos) {
    return false;
  }
  content->clear();
  // Blanks and line breaks go from the middle too, so "1 2" reads as "12". A close tag before the
  // open one gives empty content and still true.
  for (size_t i = open + open_tag.size(); i < close; ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n' && c != ' ') content->push_back(c);
  }
  return true;
}

bool ParseChannelAndPostId(std::string_view text, int32_t* channel,
                           std::string* post_id) {
  std::string number;
  const bool has_channel =
      ExtractTagText(text, "<channel>", "</channel>", &number);
  if (has_channel) *channel = AtoiSaturated(number);
  const bool has_post_id =
      ExtractTagText(text, "<PostId>", "</PostId>", post_id);
  return has_channel && has_post_id;
}
