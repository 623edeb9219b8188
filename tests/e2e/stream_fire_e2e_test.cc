// The stream under fire, through real TCP: however the server's writes are
// sliced, coalesced, padded with garbage or sized against the receive
// buffer, the host receives every whole frame once, unchanged and in order,
// and nothing else.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "framing/stream_framer.h"
#include "tests/e2e/frame_ledger.h"
#include "tests/e2e/plugin_test.h"

namespace e2e {
namespace {

constexpr int64_t kChannel = 10;
constexpr size_t kBufferSize = kReceiveBufferSize;
// Large streams take a while through the test host's bookkeeping.
constexpr int64_t kLargeStreamMs = 60000;

// A plate frame for channel 3 whose "<Plate>" holds `pad`.
std::string PaddedFrame(const std::string& post_id, const std::string& pad) {
  return "<OMSG><Event>Plate</Event><channel>3</channel><PostId>" + post_id +
         "</PostId><Plate>" + pad + "</Plate></OMSG>";
}

// Frames and what lies between them; the expected deliveries are the frames.
struct Stream {
  std::string bytes;
  std::vector<std::string> frames;

  void AddFrame(const std::string& frame) {
    bytes += frame;
    frames.push_back(frame);
  }
};

// `count` frames of varied length with noise, line ends and keep-alives
// between them; PostIds "<tag>N".
Stream MixedStream(const std::string& tag, int count, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> pad_length(0, 600);
  std::uniform_int_distribution<int> between(0, 4);
  Stream stream;
  for (int i = 0; i < count; ++i) {
    switch (between(rng)) {
      case 0:
        stream.bytes += "\r\n";
        break;
      case 1:
        stream.bytes += KeepAliveFrame() + "\r\n";
        break;
      case 2:
        stream.bytes += "noise </OMSG> <OMS";
        break;
      default:
        break;
    }
    stream.AddFrame(PaddedFrame(tag + std::to_string(i),
                                std::string(pad_length(rng), 'p')));
  }
  stream.bytes += "\r\n";
  return stream;
}

// Pieces of random length, mean about `mean` bytes, that make up the bytes.
std::vector<std::string> Slice(const std::string& bytes, size_t mean,
                               uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<size_t> length(1, 2 * mean - 1);
  std::vector<std::string> pieces;
  for (size_t at = 0; at < bytes.size();) {
    const size_t take = std::min(length(rng), bytes.size() - at);
    pieces.push_back(bytes.substr(at, take));
    at += take;
  }
  return pieces;
}

class StreamFireTest : public PluginTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PluginTest::SetUp());
    ASSERT_NO_FATAL_FAILURE(StartModel({{kChannel, "3"}}));
  }

  // Sends the pieces (one write each, delay_ms apart) and then a sentinel
  // frame, and returns what the channel received from the first piece up
  // to the sentinel, which is left out. Frames arrive in stream order, so
  // once the sentinel is in, everything before it is.
  std::vector<MetadataCall> SendThrough(const std::vector<std::string>& pieces,
                                        int32_t delay_ms,
                                        int64_t timeout_ms = kPromptMs) {
    FakeHost* host = model_->host();
    const size_t from = host->Metadata().size();
    const std::string sentinel =
        PlateFrame("3", "END-" + std::to_string(++sentinels_));
    EXPECT_EQ(server_->SendChunks(pieces, delay_ms), 1);
    Send(sentinel + "\r\n");
    EXPECT_TRUE(host->WaitForText(kChannel, sentinel, timeout_ms));
    std::vector<MetadataCall> calls = host->Metadata();
    std::vector<MetadataCall> received;
    for (size_t i = from; i < calls.size(); ++i) {
      if (calls[i].text == sentinel) break;
      received.push_back(calls[i]);
    }
    return received;
  }

  // Every frame of the stream once, in order, unchanged; nothing else.
  void ExpectExactly(const std::vector<std::string>& frames,
                     const std::vector<MetadataCall>& received) {
    FrameLedger ledger;
    for (const std::string& frame : frames) ledger.Record(frame, true);
    const LedgerReport report = ledger.Check(received, kChannel);
    EXPECT_TRUE(report.Clean()) << report.Describe();
    std::vector<std::string> expected;
    for (const std::string& frame : frames) {
      expected.push_back(Delivery(kChannel, frame));
    }
    EXPECT_EQ(DeliveriesOf(received), expected);
  }

 private:
  int sentinels_ = 0;
};

TEST_F(StreamFireTest, RandomSlicesDeliverWhatOneWriteDelivers) {
  const struct {
    const char* name;
    size_t mean_piece;  // 0: the stream in one write
    int32_t delay_ms;
    uint32_t seed;
  } kShapes[] = {
      {"one write", 0, 0, 0},
      {"about 1400 bytes, 1 ms apart", 1400, 1, 11},
      {"about 1400 bytes, 3 ms apart", 1400, 3, 12},
      {"about 1400 bytes, back to back", 1400, 0, 13},
      {"a few bytes at a time", 4, 0, 14},
      {"about a tag's length at a time", 9, 0, 15},
  };
  // The same stream every time: 400 frames, about 150 KB.
  const Stream stream = MixedStream("R-", 400, 7);
  for (const auto& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    const std::vector<std::string> pieces =
        shape.mean_piece == 0
            ? std::vector<std::string>{stream.bytes}
            : Slice(stream.bytes, shape.mean_piece, shape.seed);
    ExpectExactly(stream.frames,
                  SendThrough(pieces, shape.delay_ms, kLargeStreamMs));
  }
  EXPECT_EQ(model_->State(), 1);
}

TEST_F(StreamFireTest, ManyFramesCoalescedInOneWrite) {
  const struct {
    const char* name;
    int count;
    bool beyond_buffer;
  } kSizes[] = {
      {"1000 frames, less than a buffer", 1000, false},
      {"3000 frames, more than a buffer", 3000, true},
  };
  for (const auto& size : kSizes) {
    SCOPED_TRACE(size.name);
    Stream stream;
    const std::string tag = "C" + std::to_string(size.count) + "-";
    for (int i = 0; i < size.count; ++i) {
      stream.AddFrame(PlateFrame("3", tag + std::to_string(i)));
    }
    ASSERT_EQ(stream.bytes.size() > kBufferSize, size.beyond_buffer);
    ExpectExactly(stream.frames,
                  SendThrough({stream.bytes}, 0, kLargeStreamMs));
  }
}

TEST_F(StreamFireTest, StreamsAroundTheBufferSizeArriveWhole) {
  const size_t kTotals[] = {kBufferSize - 1, kBufferSize, kBufferSize + 1};
  for (size_t total : kTotals) {
    SCOPED_TRACE("a stream of " + std::to_string(total) + " bytes");
    Stream stream;
    const std::string tag = "B" + std::to_string(total) + "-";
    int serial = 0;
    // Frames of about 1000 bytes, the last one padded to the exact total.
    while (total - stream.bytes.size() > 2000) {
      stream.AddFrame(
          PaddedFrame(tag + std::to_string(serial++), std::string(900, 'b')));
    }
    const std::string last_id = tag + std::to_string(serial);
    const size_t bare = PaddedFrame(last_id, "").size();
    stream.AddFrame(PaddedFrame(
        last_id, std::string(total - stream.bytes.size() - bare, 'z')));
    ASSERT_EQ(stream.bytes.size(), total);
    ExpectExactly(stream.frames,
                  SendThrough({stream.bytes}, 0, kLargeStreamMs));
  }
}

TEST_F(StreamFireTest, FramesAtTheBufferLimit) {
  // A frame that fits the buffer is delivered; a longer one is dropped and
  // the frames after it are framed as usual.
  const struct {
    size_t length;
    bool delivered;
  } kFrames[] = {
      {kBufferSize - 1, true},
      {kBufferSize, true},
      {kBufferSize + 1, false},
      {3 * kBufferSize + 17, false},
  };
  int serial = 0;
  for (const auto& big : kFrames) {
    for (bool sliced : {false, true}) {
      SCOPED_TRACE(std::to_string(big.length) + "-byte frame" +
                   (sliced ? ", sliced" : ", one write"));
      const std::string id = "L" + std::to_string(serial++);
      const std::string bare = PaddedFrame(id + "-big", "");
      const std::string frame =
          PaddedFrame(id + "-big", std::string(big.length - bare.size(), 'L'));
      ASSERT_EQ(frame.size(), big.length);
      const std::string before = PlateFrame("3", id + "-before");
      const std::string after = PlateFrame("3", id + "-after");
      const std::string bytes = before + "\r\n" + frame + "\r\n" + after;
      std::vector<std::string> expected = {before};
      if (big.delivered) expected.push_back(frame);
      expected.push_back(after);
      const std::vector<std::string> pieces =
          sliced ? Slice(bytes, 1400, static_cast<uint32_t>(serial))
                 : std::vector<std::string>{bytes};
      ExpectExactly(expected, SendThrough(pieces, 0, kLargeStreamMs));
    }
  }
}

TEST_F(StreamFireTest, GarbageAndZeroBytesBetweenFramesAreSkipped) {
  const struct {
    const char* name;
    std::string between;
  } kGarbage[] = {
      {"nothing", ""},
      {"line ends", "\r\n\r\n"},
      {"one zero byte", std::string(1, '\0')},
      {"many zero bytes", std::string(3000, '\0')},
      {"zero bytes around text", std::string("a\0b\0\0c", 6)},
      {"a stray closing tag", "</OMSG>"},
      {"a closing tag cut short", "</OMS"},
      {"an opening tag cut short", "<OMS"},
      {"an opening tag without its last byte", "<OMSG"},
      {"angle brackets", "<<>><<<OMS>>"},
      {"bytes above 127", "\xff\xfe\x80\xc3\xa9"},
      {"10 KB of noise", std::string(10000, '#')},
      {"a keep-alive", "<OMSG><Event>WatchDog</Event></OMSG>"},
  };
  int serial = 0;
  for (const auto& garbage : kGarbage) {
    for (bool sliced : {false, true}) {
      SCOPED_TRACE(std::string(garbage.name) +
                   (sliced ? ", sliced" : ", one write"));
      Stream stream;
      stream.bytes = garbage.between;
      for (int i = 0; i < 5; ++i) {
        stream.AddFrame(PlateFrame("3", "G" + std::to_string(serial++)));
        stream.bytes += garbage.between;
      }
      const std::vector<std::string> pieces =
          sliced ? Slice(stream.bytes, 3, static_cast<uint32_t>(serial))
                 : std::vector<std::string>{stream.bytes};
      ExpectExactly(stream.frames, SendThrough(pieces, 0));
    }
  }
}

TEST_F(StreamFireTest, WatchDogNearMissesAreOrdinaryMessages) {
  // Every case has a channel and a PostId; only a true keep-alive (exactly
  // "WatchDog" between the first "<Event>" and the first "</Event>") is
  // dropped.
  const struct {
    const char* name;
    std::string event;
    bool keep_alive;
  } kEvents[] = {
      {"the keep-alive itself", "<Event>WatchDog</Event>", true},
      {"a keep-alive with a later plate event",
       "<Event>WatchDog</Event><Event>Plate</Event>", true},
      {"lower case", "<Event>watchdog</Event>", false},
      {"upper case", "<Event>WATCHDOG</Event>", false},
      {"a space before", "<Event> WatchDog</Event>", false},
      {"a space after", "<Event>WatchDog </Event>", false},
      {"line breaks around", "<Event>\r\nWatchDog\r\n</Event>", false},
      {"a longer word", "<Event>WatchDogs</Event>", false},
      {"split word", "<Event>Watch Dog</Event>", false},
      {"a plate event first", "<Event>Plate</Event><Event>WatchDog</Event>",
       false},
      {"an empty event first", "<Event></Event><Event>WatchDog</Event>", false},
      {"closing tag first", "</Event>WatchDog<Event>", false},
      {"tags in lower case", "<event>WatchDog</event>", false},
      {"no closing tag", "<Event>WatchDog", false},
      {"word outside the tags", "WatchDog<Event></Event>", false},
  };
  std::vector<std::string> expected;
  std::string bytes;
  int serial = 0;
  for (const auto& event : kEvents) {
    const std::string frame = "<OMSG>" + event.event +
                              "<channel>3</channel><PostId>W" +
                              std::to_string(serial++) + "</PostId></OMSG>";
    bytes += frame + "\r\n";
    if (!event.keep_alive) expected.push_back(frame);
  }
  ExpectExactly(expected, SendThrough({bytes}, 0));
}

}  // namespace
}  // namespace e2e
