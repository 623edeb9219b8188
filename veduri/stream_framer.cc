/*
 * Scans the one receive buffer with three states: seeking an opening tag, inside a message, and
 * dropping a message that is too long. Commit in the header appends the new bytes, calls NextFrame
 * until it returns false, then calls KeepTail. Positions and state survive between reads, so a tag
 * or message split across reads is still recognised.
 */
#include "veduri/stream_framer.h"

namespace {

// Length of the longest end of text that is a proper beginning of tag: the
// bytes that may become the tag once the next read arrives.
size_t PartialTagAtEnd(std::string_view text, std::string_view tag) {
  // A whole tag would already have been found, so at most tag.size() - 1 bytes matter. The longest
  // match is tried first: "ab<OM" against "<OMSG>" fails at 5 and 4 and returns 3.
  for (size_t keep = std::min(text.size(), tag.size() - 1); keep > 0; --keep) {
    if (text.substr(text.size() - keep) == tag.substr(0, keep)) return keep;
  }
  return 0;
}

}  // namespace

StreamFramer::StreamFramer(size_t capacity)
    : capacity_(std::max(capacity, kMinCapacity)),
      buffer_(new char[capacity_]),
      used_(0),
      cursor_(0),
      scan_(0),
      state_(State::kSeekOpen) {}

void StreamFramer::Reset() {
  used_ = 0;
  cursor_ = 0;
  scan_ = 0;
  state_ = State::kSeekOpen;
}

void StreamFramer::Append(size_t received) {
  used_ += std::min(received, SpaceSize());
}

bool StreamFramer::NextFrame(const char** data, size_t* length) {
  const std::string_view held(buffer_.get(), used_);
  for (;;) {
    switch (state_) {
      case State::kSeekOpen: {
        const size_t open = held.find(kOpenTag, cursor_);
        if (open == std::string_view::npos) {
          cursor_ = used_ - PartialTagAtEnd(held.substr(cursor_), kOpenTag);
          scan_ = cursor_;
          return false;
        }
        cursor_ = open;
        scan_ = open + kOpenTag.size();
        state_ = State::kInFrame;
        break;
      }
      case State::kInFrame: {
        const size_t close = held.find(kCloseTag, scan_);
        if (close == std::string_view::npos) {
          // The whole buffer holds this message and still no end: too long.
          if (used_ - cursor_ >= capacity_) {
            // At most six bytes of a split closing tag are kept, so KeepTail frees room even at
            // the minimum capacity of 13.
            state_ = State::kSkipFrame;
            cursor_ = used_ - PartialTagAtEnd(held.substr(scan_), kCloseTag);
            scan_ = cursor_;
          } else {
            scan_ = used_ - PartialTagAtEnd(held.substr(scan_), kCloseTag);
          }
          return false;
        }
        const size_t start = cursor_;
        const size_t end = close + kCloseTag.size();
        // Consumed before the zero-byte check, so a dropped message is not found again. The
        // returned pointer holds until KeepTail moves the bytes.
        cursor_ = end;
        scan_ = end;
        state_ = State::kSeekOpen;
        // A zero byte would cut the message short for every reader after us.
        if (std::memchr(buffer_.get() + start, '\0', end - start) == nullptr) {
          *data = buffer_.get() + start;
          *length = end - start;
          return true;
        }
        break;
      }
      case State::kSkipFrame: {
        const size_t close = held.find(kCloseTag, scan_);
        if (close == std::string_view::npos) {
          cursor_ = used_ - PartialTagAtEnd(held.substr(scan_), kCloseTag);
          scan_ = cursor_;
          return false;
        }
        cursor_ = close + kCloseTag.size();
        scan_ = cursor_;
        state_ = State::kSeekOpen;
        break;
      }
    }
  }
}

void StreamFramer::KeepTail() {
  if (cursor_ == 0) return;
  // The two ranges may overlap, which memcpy does not allow.
  std::memmove(buffer_.get(), buffer_.get() + cursor_, used_ - cursor_);
  used_ -= cursor_;
  scan_ -= cursor_;
  cursor_ = 0;
}
