// Cuts the server's byte stream into whole messages "<OMSG>...</OMSG>",
// carrying an unfinished message over to the next read inside one buffer of
// fixed capacity. Owned by its user (the receiver); one thread at a time.
#ifndef FRAMING_STREAM_FRAMER_H_
#define FRAMING_STREAM_FRAMER_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "framing/frame_tags.h"
#include "framing/mark_scan.h"
#include "sysutils/page_buffer.h"
#include "tunables/tunables.h"

using Tunables::kReceiveBufferSize;
// A quiet connection's reads use at most kSmallReadWindow: the rest of the
// buffer needs no memory until a read fills that much.
using Tunables::kSmallReadWindow;

// Framing rules, independent of how the stream is cut into reads:
// - a message runs from an "<OMSG>" through the first "</OMSG>" after it,
//   tags included, so an opening tag without its own closing tag runs on to
//   the next closing tag; bytes outside such a pair are skipped;
// - a message longer than the capacity, or holding a zero byte, is dropped
//   whole, and framing goes on after its closing tag;
// - every delivered message starts with "<OMSG>" and ends with "</OMSG>";
//   while the handler runs, the byte after it is a zero.
class StreamFramer {
 public:
  // A smaller buffer could hold no message at all.
  static constexpr size_t kMinCapacity = kOpenTag.size() + kCloseTag.size();

  static constexpr int64_t kWindowQuietMs = Tunables::kWindowQuietMs;

  // One allocation of max(capacity, kMinCapacity) bytes, plus the byte that
  // ends a message, for the lifetime. Reads get at most `small_window` bytes
  // of room until one fills it; then the whole capacity (see ShrinkIfQuiet).
  explicit StreamFramer(size_t capacity = kReceiveBufferSize,
                        size_t small_window = SIZE_MAX);
  StreamFramer(const StreamFramer&) = delete;
  StreamFramer& operator=(const StreamFramer&) = delete;

  size_t capacity() const { return capacity_; }

  // Where the next read lands and how many bytes it may write; at least one
  // byte is always free. Kept bytes beyond the small window widen it.
  char* Space() { return buffer_.data() + used_; }
  size_t SpaceSize() const {
    return (used_ < window_ ? window_ : capacity_) - used_;
  }

  // Takes the `received` bytes just written at Space() (at most SpaceSize()
  // count) and calls handler(const char* data, size_t length) once for each
  // whole message now complete, in stream order. The data is valid, and
  // data[length] is zero, only during the call; the next message is cut
  // after the handler returns.
  // REQUIRES: the handler does not call into this framer.
  template <typename Handler>
  void Commit(size_t received, Handler&& handler) {
    Append(received);
    Marks marks;
    char* data;
    size_t length;
    while (NextFrame(&marks, &data, &length)) {
      // The byte after the message may already belong to the next one.
      const char after = data[length];
      data[length] = '\0';
      handler(static_cast<const char*>(data), length);
      data[length] = after;
    }
    KeepTail();
  }

  // Forgets the kept tail, as for a new connection.
  void Reset();

  // Called now and then with a millisecond clock: once kWindowQuietMs passed
  // since the last large read (one that filled its room or outgrew the small
  // window), reads go back to the small window and the memory beyond the
  // kept bytes is handed back to the system.
  void ShrinkIfQuiet(int64_t now_ms);

  // Test seams: for the tests and the fuzzer, never for the receiver.

  // Copies in as much as fits, frames, and repeats until all is taken.
  template <typename Handler>
  void FeedForTest(const char* data, size_t length, Handler&& handler) {
    while (length > 0) {
      const size_t chunk = std::min(length, SpaceSize());
      std::memcpy(Space(), data, chunk);
      Commit(chunk, handler);
      data += chunk;
      length -= chunk;
    }
  }

 private:
  enum class State {
    kSeekOpen,   // looking for "<OMSG>"
    kInFrame,    // message opened at cursor_; looking for its "</OMSG>"
    kSkipFrame,  // message too long: dropping up to its "</OMSG>"
  };

  // The bytes of one stretch [from, end) that the scan listed; valid during
  // one Commit.
  struct Marks {
    size_t from = 0;
    size_t end = 0;
    size_t count = 0;
    size_t next = 0;
    uint16_t offsets[kMarkRoom];
  };

  void Append(size_t received);
  // The next whole message in [cursor_, used_); false when more bytes are
  // needed, with cursor_ at the first byte that must be kept.
  bool NextFrame(Marks* marks, char** data, size_t* length);
  // What a tag whose kTagMark stands at `mark` means in the current state; true
  // when it ends a message that is to be delivered.
  bool TakeTag(size_t mark, char** data, size_t* length);
  // Where the kept bytes start once every tag before scan_ is decided.
  size_t KeptFrom() const;
  // Moves the kept bytes [cursor_, used_) to the front of the buffer.
  void KeepTail();

  const size_t capacity_;
  const size_t small_window_;
  SysUtils::PageBuffer buffer_;
  const MarkScan scan_marks_;
  size_t window_;    // small_window_ or capacity_
  bool large_read_;  // since the last ShrinkIfQuiet
  int64_t last_large_ms_;
  size_t used_;    // bytes held, from the buffer's start
  size_t cursor_;  // bytes before it are consumed
  // Every byte before it has been looked at: no tag ends there unnoticed,
  // and a zero byte inside the open message has set zero_in_frame_.
  size_t scan_;
  State state_;
  bool zero_in_frame_;
};

#endif  // FRAMING_STREAM_FRAMER_H_
