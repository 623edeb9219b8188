#include "framing/stream_framer.h"

namespace {

// The scan stops at every mark (or zero byte); the bytes after a mark say
// whether a tag may stand there, the bytes before it which tag.
constexpr size_t kMarkAt = kOpenTag.size() - kMarkFromEnd;
constexpr std::string_view kAfterMark = kOpenTag.substr(kMarkAt + 1);
constexpr std::string_view kOpenBeforeMark = kOpenTag.substr(0, kMarkAt);
constexpr std::string_view kCloseBeforeMark =
    kCloseTag.substr(0, kCloseTag.size() - kMarkFromEnd);

constexpr bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() &&
         text.substr(text.size() - end.size()) == end;
}

static_assert(kOpenTag.size() > kMarkFromEnd && kCloseTag.size() > kMarkFromEnd,
              "each tag has bytes before its mark");
static_assert(EndsWith(kCloseTag, kOpenTag.substr(kMarkAt)),
              "one test of the bytes after the mark serves both tags");
static_assert(kOpenTag.find(kTagMark) == kMarkAt &&
                  kCloseTag.find(kTagMark) == kCloseBeforeMark.size(),
              "a tag is found at its one mark");
static_assert(!EndsWith(kOpenBeforeMark, kCloseBeforeMark) &&
                  !EndsWith(kCloseBeforeMark, kOpenBeforeMark),
              "the bytes before the mark tell the tags apart");
static_assert(kTagMark != '\0', "zero bytes are listed for another reason");

// The bytes at p are those of `bytes`.
inline bool Holds(const char* p, std::string_view bytes) {
  return std::memcmp(p, bytes.data(), bytes.size()) == 0;
}

// Length of the longest end of text that is a proper beginning of tag: the
// bytes that may become the tag once the next read arrives.
size_t PartialTagAtEnd(std::string_view text, std::string_view tag) {
  for (size_t keep = std::min(text.size(), tag.size() - 1); keep > 0; --keep) {
    if (text.substr(text.size() - keep) == tag.substr(0, keep)) return keep;
  }
  return 0;
}

}  // namespace

StreamFramer::StreamFramer(size_t capacity, size_t small_window)
    : capacity_(std::max(capacity, kMinCapacity)),
      small_window_(std::min(std::max(small_window, size_t{1}), capacity_)),
      buffer_(capacity_ + 1),
      scan_marks_(BestMarkScan()),
      window_(small_window_),
      large_read_(false),
      last_large_ms_(0),
      used_(0),
      cursor_(0),
      scan_(0),
      state_(State::kSeekOpen),
      zero_in_frame_(false) {}

void StreamFramer::Reset() {
  used_ = 0;
  cursor_ = 0;
  scan_ = 0;
  state_ = State::kSeekOpen;
  zero_in_frame_ = false;
}

void StreamFramer::Append(size_t received) {
  const size_t room = SpaceSize();
  if (received >= room || received > small_window_) {
    large_read_ = true;
    window_ = capacity_;
  }
  used_ += std::min(received, room);
}

void StreamFramer::ShrinkIfQuiet(int64_t now_ms) {
  if (large_read_) {
    large_read_ = false;
    last_large_ms_ = now_ms;
    return;
  }
  if (window_ == small_window_ || used_ >= small_window_ ||
      now_ms - last_large_ms_ < kWindowQuietMs) {
    return;
  }
  window_ = small_window_;
  // Only the kept bytes must survive; the next read touches a page again.
  buffer_.Release(used_, capacity_ + 1 - used_);
}

bool StreamFramer::NextFrame(Marks* marks, char** data, size_t* length) {
  char* const buffer = buffer_.data();
  // A tag is decided only once its last byte has arrived.
  const size_t decided =
      used_ > kAfterMark.size() ? used_ - kAfterMark.size() : 0;
  for (;;) {
    while (marks->next < marks->count) {
      const size_t at = marks->from + marks->offsets[marks->next++];
      if (at < scan_) continue;  // inside a tag already taken
      scan_ = at + 1;
      if (buffer[at] == '\0') {
        // Only a message opened before it cares; opening clears the flag.
        zero_in_frame_ = true;
      } else if (Holds(buffer + at + 1, kAfterMark) &&
                 TakeTag(at, data, length)) {
        return true;
      }
    }
    scan_ = std::max(scan_, marks->end);
    if (scan_ >= decided) break;
    marks->from = scan_;
    marks->end = std::min(decided, scan_ + kMarkSpan);
    marks->count =
        scan_marks_(buffer + scan_, marks->end - scan_, marks->offsets);
    marks->next = 0;
  }
  if (state_ == State::kInFrame && used_ - cursor_ >= capacity_) {
    // The whole buffer holds this message and still no end: too long.
    state_ = State::kSkipFrame;
    cursor_ += kOpenTag.size();
  }
  cursor_ = KeptFrom();
  if (scan_ < cursor_) scan_ = cursor_;
  return false;
}

inline bool StreamFramer::TakeTag(size_t mark, char** data, size_t* length) {
  char* const buffer = buffer_.data();
  // Bytes before the buffer's start were consumed and matched no tag.
  const bool open =
      mark >= kOpenBeforeMark.size() &&
      Holds(buffer + mark - kOpenBeforeMark.size(), kOpenBeforeMark);
  const bool close =
      !open && mark >= kCloseBeforeMark.size() &&
      Holds(buffer + mark - kCloseBeforeMark.size(), kCloseBeforeMark);
  if (!open && !close) return false;
  scan_ = mark + 1 + kAfterMark.size();
  switch (state_) {
    case State::kSeekOpen:
      if (open) {
        cursor_ = mark - kOpenBeforeMark.size();
        zero_in_frame_ = false;
        state_ = State::kInFrame;
      }
      return false;
    case State::kInFrame: {
      if (!close) return false;
      const size_t start = cursor_;
      cursor_ = scan_;
      state_ = State::kSeekOpen;
      // A zero byte would cut the message short for every reader after us.
      if (zero_in_frame_) return false;
      *data = buffer + start;
      *length = scan_ - start;
      return true;
    }
    case State::kSkipFrame:
      if (close) {
        cursor_ = scan_;
        state_ = State::kSeekOpen;
      }
      return false;
  }
  return false;
}

size_t StreamFramer::KeptFrom() const {
  const std::string_view held(buffer_.data(), used_);
  switch (state_) {
    case State::kSeekOpen:
      return used_ - PartialTagAtEnd(held.substr(cursor_), kOpenTag);
    case State::kInFrame:
      return cursor_;
    case State::kSkipFrame:
      return used_ - PartialTagAtEnd(held.substr(cursor_), kCloseTag);
  }
  return cursor_;
}

void StreamFramer::KeepTail() {
  if (cursor_ == 0) return;
  std::memmove(buffer_.data(), buffer_.data() + cursor_, used_ - cursor_);
  used_ -= cursor_;
  scan_ -= cursor_;
  cursor_ = 0;
}
