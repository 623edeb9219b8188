// Cuts the server's byte stream into whole messages "<OMSG>...</OMSG>",
// carrying an unfinished message over to the next read inside one buffer of
// fixed capacity. Owned by its user (the receiver); one thread at a time.
#ifndef VEDURI_STREAM_FRAMER_H_
#define VEDURI_STREAM_FRAMER_H_

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

// The receiver's buffer: the kept tail of a read plus the next read.
constexpr size_t kReceiveBufferSize = 262144;

// Framing rules, independent of how the stream is cut into reads:
// - a message runs from an "<OMSG>" through the first "</OMSG>" after it,
//   tags included, so an opening tag without its own closing tag runs on to
//   the next closing tag; bytes outside such a pair are skipped;
// - a message longer than the capacity, or holding a zero byte, is dropped
//   whole, and framing goes on after its closing tag;
// - every delivered message starts with "<OMSG>" and ends with "</OMSG>";
//   it is not zero-terminated.
class StreamFramer {
 public:
  static constexpr std::string_view kOpenTag = "<OMSG>";
  static constexpr std::string_view kCloseTag = "</OMSG>";
  // A smaller buffer could hold no message at all.
  static constexpr size_t kMinCapacity = kOpenTag.size() + kCloseTag.size();

  // One allocation of max(capacity, kMinCapacity) bytes for the lifetime.
  explicit StreamFramer(size_t capacity = kReceiveBufferSize);
  StreamFramer(const StreamFramer&) = delete;
  StreamFramer& operator=(const StreamFramer&) = delete;

  size_t capacity() const { return capacity_; }

  // Where the next read lands and how many bytes it may write; at least one
  // byte is always free.
  char* Space() { return buffer_.get() + used_; }
  size_t SpaceSize() const { return capacity_ - used_; }

  // Takes the `received` bytes just written at Space() (at most SpaceSize()
  // count) and calls handler(const char* data, size_t length) once for each
  // whole message now complete, in stream order. The data is valid only
  // during the call; the next message is cut after the handler returns.
  // REQUIRES: the handler does not call into this framer.
  template <typename Handler>
  void Commit(size_t received, Handler&& handler) {
    Append(received);
    const char* data;
    size_t length;
    while (NextFrame(&data, &length)) handler(data, length);
    KeepTail();
  }

  // Copies in as much as fits, frames, and repeats until all is taken.
  template <typename Handler>
  void Feed(const char* data, size_t length, Handler&& handler) {
    while (length > 0) {
      const size_t chunk = std::min(length, SpaceSize());
      std::memcpy(Space(), data, chunk);
      Commit(chunk, handler);
      data += chunk;
      length -= chunk;
    }
  }

  // Forgets the kept tail, as for a new connection.
  void Reset();

 private:
  enum class State {
    kSeekOpen,   // looking for "<OMSG>" from cursor_
    kInFrame,    // message opened at cursor_; its "</OMSG>" sought from scan_
    kSkipFrame,  // message too long: dropping up to its "</OMSG>"
  };

  void Append(size_t received);
  // The next whole message in [cursor_, used_); false when more bytes are
  // needed, with cursor_ at the first byte that must be kept.
  bool NextFrame(const char** data, size_t* length);
  // Moves the kept bytes [cursor_, used_) to the front of the buffer.
  void KeepTail();

  const size_t capacity_;
  const std::unique_ptr<char[]> buffer_;
  size_t used_;    // bytes held, from the buffer's start
  size_t cursor_;  // bytes before it are consumed
  size_t scan_;    // no closing tag starts in [cursor_, scan_)
  State state_;
};

#endif  // VEDURI_STREAM_FRAMER_H_
