// Frames the input cut into reads at positions drawn from the input itself,
// with and without a shrinking read window, and aborts unless the messages
// equal those of one FeedForTest of the same bytes and those of a plain
// restatement of the framing rules.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "framing/stream_framer.h"

namespace {

using Messages = std::vector<std::string>;

struct Collector {
  void operator()(const char* data, size_t length) {
    messages.emplace_back(data, length);
  }
  Messages messages;
};

void Check(bool condition) {
  if (!condition) std::abort();
}

// The framing rules over the whole stream at once, without a buffer.
Messages FrameByRules(std::string_view stream, size_t capacity) {
  const std::string_view open_tag = kOpenTag;
  const std::string_view close_tag = kCloseTag;
  Messages messages;
  size_t cursor = 0;
  for (;;) {
    const size_t open = stream.find(open_tag, cursor);
    if (open == std::string_view::npos) break;
    const size_t close = stream.find(close_tag, open + open_tag.size());
    if (close == std::string_view::npos) break;
    const size_t end = close + close_tag.size();
    const std::string_view message = stream.substr(open, end - open);
    if (message.size() <= capacity &&
        message.find('\0') == std::string_view::npos) {
      messages.emplace_back(message);
    }
    cursor = end;
  }
  return messages;
}

// Small generator for the read sizes (xorshift64).
struct Cuts {
  uint64_t state;
  size_t max_read;
  size_t Next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return 1 + static_cast<size_t>(state % max_read);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Header: capacity (2 bytes), read-size seed (2 bytes), read-size limit.
  constexpr size_t kHeader = 5;
  if (size < kHeader) return 0;
  const size_t selector = data[0] | (data[1] << 8);
  // Mostly small buffers so that too-long messages occur; sometimes the
  // receiver's own.
  const size_t capacity =
      selector == 0xffff ? kReceiveBufferSize : selector % 1024;
  Cuts cuts{(static_cast<uint64_t>(data[2]) << 8 | data[3]) * 2654435761u + 1,
            1 + static_cast<size_t>(data[4])};
  const std::string_view stream(reinterpret_cast<const char*>(data) + kHeader,
                                size - kHeader);

  StreamFramer at_once(capacity);
  Collector whole;
  at_once.FeedForTest(stream.data(), stream.size(), whole);

  StreamFramer in_reads(capacity);
  Collector cut;
  for (size_t from = 0; from < stream.size();) {
    Check(in_reads.SpaceSize() >= 1 &&
          in_reads.SpaceSize() <= in_reads.capacity());
    size_t length = cuts.Next();
    if (length > stream.size() - from) length = stream.size() - from;
    if (length > in_reads.SpaceSize()) length = in_reads.SpaceSize();
    std::memcpy(in_reads.Space(), stream.data() + from, length);
    in_reads.Commit(length, cut);
    from += length;
  }

  // The same reads again through a small read window that quiet spells
  // shrink after almost every read.
  StreamFramer windowed(capacity, 1 + data[3] % 64);
  Collector narrowed;
  Cuts again{cuts.state, cuts.max_read};
  int64_t now_ms = 0;
  for (size_t from = 0; from < stream.size();) {
    Check(windowed.SpaceSize() >= 1);
    size_t length = again.Next();
    if (length > stream.size() - from) length = stream.size() - from;
    if (length > windowed.SpaceSize()) length = windowed.SpaceSize();
    std::memcpy(windowed.Space(), stream.data() + from, length);
    windowed.Commit(length, narrowed);
    from += length;
    now_ms += 700;
    windowed.ShrinkIfQuiet(now_ms);
  }

  Check(cut.messages == whole.messages);
  Check(narrowed.messages == whole.messages);
  Check(whole.messages == FrameByRules(stream, at_once.capacity()));
  const std::string_view open_tag = kOpenTag;
  const std::string_view close_tag = kCloseTag;
  for (const std::string& m : whole.messages) {
    Check(m.size() >= open_tag.size() + close_tag.size());
    Check(m.size() <= at_once.capacity());
    Check(m.compare(0, open_tag.size(), open_tag) == 0);
    Check(m.compare(m.size() - close_tag.size(), close_tag.size(), close_tag) ==
          0);
    Check(m.find('\0') == std::string::npos);
  }
  return 0;
}
