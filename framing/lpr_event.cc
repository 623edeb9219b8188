/*
 * Reads single elements out of one server message by plain tag search, without building a parse
 * tree. The keep-alive check and the routing parse each walk the message once through
 * ForEachTagStart, noting the first position of each tag they need and ending the walk when all
 * are known. Content then runs from the end of the first opening tag to the first closing tag.
 * ExtractTagText applies the same rule with two separate finds. Nothing is kept between calls.
 */
#include "framing/lpr_event.h"

#include <cstring>
#include <limits>

#include "framing/tag_scan.h"
#include "sysutils/number_text.h"

namespace {

constexpr size_t kNotFound = std::string_view::npos;
constexpr std::string_view kEventOpen = "<Event>";
constexpr std::string_view kEventClose = "</Event>";
constexpr std::string_view kWatchDog = "WatchDog";
constexpr std::string_view kChannelOpen = "<channel>";
constexpr std::string_view kChannelClose = "</channel>";
constexpr std::string_view kPostIdOpen = "<PostId>";
constexpr std::string_view kPostIdClose = "</PostId>";
static_assert(kEventOpen[0] == kTagStart && kEventClose[0] == kTagStart &&
                  kChannelOpen[0] == kTagStart &&
                  kChannelClose[0] == kTagStart &&
                  kPostIdOpen[0] == kTagStart && kPostIdClose[0] == kTagStart,
              "the readers visit only where a tag starts");

inline bool TagAt(std::string_view text, size_t at, std::string_view tag) {
  // Needs at <= text.size(), or the unsigned subtraction wraps; testing the length first keeps
  // memcmp inside the view when a tag is cut off at the end.
  return text.size() - at >= tag.size() &&
         std::memcmp(text.data() + at, tag.data(), tag.size()) == 0;
}

// Notes the first position of a tag; true once it is known.
inline bool NoteFirst(std::string_view text, size_t at, std::string_view tag,
                      size_t* first) {
  if (*first == kNotFound && TagAt(text, at, tag)) *first = at;
  return *first != kNotFound;
}

inline bool IsBlank(char c) { return c == '\r' || c == '\n' || c == ' '; }

// The element's content as ExtractTagText defines it, into *content.
void CopyContent(std::string_view text, size_t from, size_t to,
                 std::string* content) {
  // Cleared before the copy, so text must not be a view into *content.
  content->clear();
  for (size_t i = from; i < to; ++i) {
    if (!IsBlank(text[i])) content->push_back(text[i]);
  }
}

// atoi of the content without its blanks, saturating beyond 32 bits, read
// in place.
int32_t ContentNumber(std::string_view text, size_t from, size_t to) {
  // The cap lies above both 32-bit limits, so a capped value still saturates, while the next step,
  // at most kBeyond * 10 + 9, cannot overflow 64 bits.
  constexpr uint64_t kBeyond = uint64_t{1} << 32;  // any larger reads the same
  enum class Phase { kSpace, kSign, kDigits } phase = Phase::kSpace;
  bool negative = false;
  uint64_t magnitude = 0;
  for (size_t i = from; i < to; ++i) {
    const char c = text[i];
    // Skipped in every phase, even between digits, as if the blanks had been removed first: "1 2"
    // reads as 12.
    if (IsBlank(c)) continue;
    if (phase == Phase::kSpace && IsCSpace(c)) continue;
    if (phase == Phase::kSpace && (c == '+' || c == '-')) {
      negative = c == '-';
      phase = Phase::kSign;
      continue;
    }
    // A second sign also ends the number, since a sign counts only in kSpace: "-+5" gives 0,
    // "12ab" gives 12, empty content 0.
    if (c < '0' || c > '9') break;
    phase = Phase::kDigits;
    magnitude = magnitude * 10 + static_cast<uint64_t>(c - '0');
    if (magnitude > kBeyond) magnitude = kBeyond;
  }
  constexpr uint64_t kMax =
      static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
  if (negative) {
    // For -2147483648 the magnitude is one above kMax, so this branch returns the exact value
    // without negating something an int32_t cannot hold.
    return magnitude > kMax ? std::numeric_limits<int32_t>::min()
                            : -static_cast<int32_t>(magnitude);
  }
  return magnitude > kMax ? std::numeric_limits<int32_t>::max()
                          : static_cast<int32_t>(magnitude);
}

// Where an element's content runs, given its first tags.
inline size_t ContentEnd(size_t content_from, size_t close) {
  // A closing tag ahead of the content yields an empty range, not a reversed one: in
  // "</channel><channel>7" close is 0 and content_from 19, so the channel reads as 0.
  return close < content_from ? content_from : close;
}

}  // namespace

bool IsWatchDog(std::string_view message) {
  size_t start = kNotFound;
  size_t stop = kNotFound;
  ForEachTagStart(message, [&](size_t at) {
    // Both notes run at each visit; joined in one && expression, a closing tag before the opening
    // one would be passed over and a later one taken.
    const bool have_start = NoteFirst(message, at, kEventOpen, &start);
    const bool have_stop = NoteFirst(message, at, kEventClose, &stop);
    return !(have_start && have_stop);
  });
  if (start == kNotFound || stop == kNotFound) return false;
  const size_t inner = start + kEventOpen.size();
  // The order test comes first because stop - inner would wrap: "</Event><Event>WatchDog</Event>"
  // has stop 0 and inner 15, and is no keep-alive.
  return stop >= inner && message.substr(inner, stop - inner) == kWatchDog;
}

bool ExtractTagText(std::string_view text, std::string_view open_tag,
                    std::string_view close_tag, std::string* content) {
  const size_t open = text.find(open_tag);
  const size_t close = text.find(close_tag);
  if (open == kNotFound || close == kNotFound) return false;
  const size_t from = open + open_tag.size();
  CopyContent(text, from, ContentEnd(from, close), content);
  return true;
}

bool ParseChannelAndPostId(std::string_view text, int32_t* channel,
                           std::string* post_id) {
  size_t channel_open = kNotFound;
  size_t channel_close = kNotFound;
  size_t post_open = kNotFound;
  size_t post_close = kNotFound;
  ForEachTagStart(text, [&](size_t at) {
    // The byte after '<' tells which tag may start here.
    const char next = at + 1 < text.size() ? text[at + 1] : '\0';
    // Tags are told apart by this byte alone, so a tag with another first letter needs its own
    // branch.
    if (next == 'c') {
      NoteFirst(text, at, kChannelOpen, &channel_open);
    } else if (next == 'P') {
      NoteFirst(text, at, kPostIdOpen, &post_open);
    } else if (next == '/') {
      NoteFirst(text, at, kChannelClose, &channel_close);
      NoteFirst(text, at, kPostIdClose, &post_close);
    }
    // Goes on while any of the four is unknown; a message lacking one is walked to its end.
    return channel_open == kNotFound || channel_close == kNotFound ||
           post_open == kNotFound || post_close == kNotFound;
  });
  const bool has_channel =
      channel_open != kNotFound && channel_close != kNotFound;
  // Without both channel tags *channel keeps the caller's value.
  if (has_channel) {
    const size_t from = channel_open + kChannelOpen.size();
    *channel = ContentNumber(text, from, ContentEnd(from, channel_close));
  }
  const bool has_post_id = post_open != kNotFound && post_close != kNotFound;
  if (has_post_id && post_id != nullptr) {
    const size_t from = post_open + kPostIdOpen.size();
    CopyContent(text, from, ContentEnd(from, post_close), post_id);
  }
  return has_channel && has_post_id;
}
