/*
 * Feeds byte streams to the framer and compares the messages delivered with those the framing
 * rules give. Collector copies each message during the handler call, and the two Frame helpers
 * build a fresh framer for each stream, so no state carries over. CutAt makes the reads for tests
 * that split a stream, where the result must not depend on the cuts. Other tests keep one framer
 * over several calls to watch its free space, read window, kept tail and reset.
 */
#include "framing/stream_framer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "framing/lpr_event.h"

namespace {

using Messages = std::vector<std::string>;
using namespace std::string_literals;  // "...\0..."s keeps its zero bytes

// Copies every message the framer hands over, each of which must be followed
// by a zero byte while it is handed over.
struct Collector {
  void operator()(const char* data, size_t length) {
    // data[length] lies past the message and is zero only during this call; Commit then puts the
    // former byte back, perhaps the first of the next message.
    EXPECT_EQ(data[length], '\0');
    messages.emplace_back(data, length);
  }
  Messages messages;
};

// What the receiver does with a message: drop keep-alives, pass the rest on.
Messages WithoutKeepAlives(const Messages& messages) {
  Messages kept;
  for (const std::string& m : messages) {
    if (!IsWatchDog(m)) kept.push_back(m);
  }
  return kept;
}

// The whole stream in one FeedForTest.
Messages FrameAtOnce(std::string_view stream,
                     size_t capacity = kReceiveBufferSize) {
  StreamFramer framer(capacity);
  Collector collector;
  framer.FeedForTest(stream.data(), stream.size(), collector);
  return collector.messages;
}

// The stream as the receiver gets it: reads written into Space(), then
// Commit; a read longer than the free space arrives in several.
Messages FrameInReads(const std::vector<std::string_view>& reads,
                      size_t capacity = kReceiveBufferSize) {
  StreamFramer framer(capacity);
  Collector collector;
  for (std::string_view read : reads) {
    // The body runs before the test, so an empty read still makes one Commit(0), as a cut at 0 or
    // at the stream's end brings about.
    do {
      const size_t chunk = std::min(read.size(), framer.SpaceSize());
      std::copy_n(read.data(), chunk, framer.Space());
      framer.Commit(chunk, collector);
      read.remove_prefix(chunk);
    } while (!read.empty());
  }
  return collector.messages;
}

// The stream cut before each position in `cuts` (ascending).
std::vector<std::string_view> CutAt(std::string_view stream,
                                    const std::vector<size_t>& cuts) {
  // n cuts give n + 1 reads, with an empty one where two cuts are equal or one lies at either end.
  // The reads are views, so the stream must outlive them.
  std::vector<std::string_view> reads;
  size_t from = 0;
  for (size_t cut : cuts) {
    reads.push_back(stream.substr(from, cut - from));
    from = cut;
  }
  reads.push_back(stream.substr(from));
  return reads;
}

std::string Message(std::string_view body) {
  return "<OMSG>" + std::string(body) + "</OMSG>";
}

// A message of exactly `length` bytes.
std::string MessageOfLength(size_t length) {
  // The two tags take 6 + 7 bytes. length must be at least 13, as the unsigned subtraction wraps
  // below that.
  return Message(std::string(length - 13, 'x'));
}

// name becomes the end of the test's name, so it must be unique in the table and hold just
// letters, digits and underscores.
struct OneReadCase {
  const char* name;
  std::string stream;
  Messages expected;
};

class OneReadTest : public testing::TestWithParam<OneReadCase> {};

TEST_P(OneReadTest, DeliversExactlyTheFramedMessages) {
  const OneReadCase& c = GetParam();
  EXPECT_EQ(FrameAtOnce(c.stream), c.expected);
  EXPECT_EQ(FrameInReads({c.stream}), c.expected);
}

// A zero byte inside a closing tag makes it plain text, so message A runs on to B's closing tag
// and is dropped whole for the zero it holds, leaving C. A zero byte inside an opening tag means
// that no message opens, so the closing tag after it is stray and B is delivered. An opening tag
// inside an open message is ordinary text, which is why A and B arrive as one message in the
// swallowing row.
INSTANTIATE_TEST_SUITE_P(
    StreamFramer, OneReadTest,
    testing::Values(
        OneReadCase{"TwoMessagesInOrder",
                    Message("<channel>1</channel>") + Message("second"),
                    {Message("<channel>1</channel>"), Message("second")}},
        OneReadCase{
            "TextOutsideTagsSkipped",
            "head text " + Message("A") + " middle " + Message("B") + " tail",
            {Message("A"), Message("B")}},
        OneReadCase{"SmallestMessage", "<OMSG></OMSG>", {"<OMSG></OMSG>"}},
        OneReadCase{"OpeningWithoutClosingSwallowsNext",
                    "<OMSG>A<OMSG>B</OMSG>" + Message("C"),
                    {"<OMSG>A<OMSG>B</OMSG>", Message("C")}},
        OneReadCase{"ClosingBeforeOpeningSkippedNoEmptyMessage",
                    "stray</OMSG>junk" + Message("A") + "</OMSG>",
                    {Message("A")}},
        OneReadCase{"OnlyClosingTag", "</OMSG>", {}},
        OneReadCase{"OpeningWithoutAnyClosing", "<OMSG>never closed", {}},
        OneReadCase{"MessageThenUnclosedOpening",
                    Message("A") + "<OMSG>open",
                    {Message("A")}},
        OneReadCase{"TagsAreCaseSensitive",
                    "<omsg>a</omsg><OMSG >b</OMSG>" + Message("c"),
                    {Message("c")}},
        OneReadCase{"ZeroBytesBetweenMessages",
                    Message("A") + "\0\0"s + Message("B") + "\0"s,
                    {Message("A"), Message("B")}},
        OneReadCase{"ZeroByteInsideMessageDropsOnlyIt",
                    Message("A") + Message("B\0b"s) + Message("C"),
                    {Message("A"), Message("C")}},
        OneReadCase{"ZeroByteInClosingTagJoinsToNextClosing",
                    "<OMSG>A</OM\0SG>"s + Message("B") + Message("C"),
                    {Message("C")}},
        OneReadCase{"ZeroByteInOpeningTagHidesIt",
                    "<OM\0SG>A</OMSG>"s + Message("B"),
                    {Message("B")}},
        OneReadCase{"KeepAliveIsFramedLikeAnyMessage",
                    Message("<Event>WatchDog</Event>"),
                    {Message("<Event>WatchDog</Event>")}}),
    [](const testing::TestParamInfo<OneReadCase>& param) {
      return std::string(param.param.name);
    });

TEST(StreamFramerTest, KeepAliveBetweenTwoMessagesIsDropped) {
  const std::string first = Message("<channel>1</channel><PostId>a</PostId>");
  const std::string second = Message("<channel>2</channel><PostId>b</PostId>");
  const std::string stream =
      first + Message("<Event>WatchDog</Event>") + second;
  EXPECT_EQ(WithoutKeepAlives(FrameAtOnce(stream)), (Messages{first, second}));
}

TEST(StreamFramerTest, KeepAliveLookalikesAreOrdinaryMessages) {
  const Messages lookalikes = {
      Message("<Event>watchdog</Event>"),
      Message("<Event>WATCHDOG</Event>"),
      Message("<Event> WatchDog</Event>"),
      Message("<Event>WatchDog </Event>"),
      Message("<Event>\nWatchDog</Event>"),
      Message("<Event>WatchDog\r\n</Event>"),
  };
  std::string stream;
  for (const std::string& m : lookalikes) stream += m;
  EXPECT_EQ(WithoutKeepAlives(FrameAtOnce(stream)), lookalikes);
}

// A stream with every kind of framing event; the expected list is what the
// framing rules give, wherever the stream is cut.
const std::string& MixedStream() {
  // In order: a stray closing tag, a plain message, an opening tag cut short, a keep-alive, an
  // opening tag that runs on to the inner message's closing tag, a zero byte between messages, a
  // message dropped for its zero byte, a closing tag cut short, a last message and one that does
  // not end. Being static, the string outlives the views that CutAt takes of it.
  static const std::string stream =
      "noise</OMSG>" + Message("<channel>1</channel>") + "<OMS" +
      Message("<Event>WatchDog</Event>") + "<OMSG>swallowing" +
      Message("inner") + "\0"s + Message("zero\0inside"s) + "</OMS" +
      Message("last") + "<OMSG>unfinished</OMS";
  return stream;
}

const Messages& MixedStreamMessages() {
  // The keep-alive is listed because the framer delivers it like any message; dropping it is left
  // to the framer's user.
  static const Messages messages = {
      Message("<channel>1</channel>"),
      Message("<Event>WatchDog</Event>"),
      "<OMSG>swallowing" + Message("inner"),
      Message("last"),
  };
  return messages;
}

TEST(StreamFramerTest, MixedStreamInOneRead) {
  EXPECT_EQ(FrameAtOnce(MixedStream()), MixedStreamMessages());
}

TEST(StreamFramerTest, EverySplitPositionDeliversTheSameMessages) {
  const std::string& stream = MixedStream();
  for (size_t cut = 0; cut <= stream.size(); ++cut) {
    EXPECT_EQ(FrameInReads(CutAt(stream, {cut})), MixedStreamMessages())
        << "cut at " << cut;
  }
}

TEST(StreamFramerTest, EveryPairOfSplitPositionsDeliversTheSameMessages) {
  const std::string& stream = MixedStream();
  for (size_t first = 0; first <= stream.size(); ++first) {
    // second starts at first, so equal cuts put an empty read in the middle of the stream.
    for (size_t second = first; second <= stream.size(); ++second) {
      ASSERT_EQ(FrameInReads(CutAt(stream, {first, second})),
                MixedStreamMessages())
          << "cuts at " << first << " and " << second;
    }
  }
}

TEST(StreamFramerTest, EveryReadSizeDeliversTheSameMessages) {
  const std::string& stream = MixedStream();
  for (size_t size = 1; size <= stream.size(); ++size) {
    std::vector<size_t> cuts;
    for (size_t cut = size; cut < stream.size(); cut += size) {
      cuts.push_back(cut);
    }
    EXPECT_EQ(FrameInReads(CutAt(stream, cuts)), MixedStreamMessages())
        << "reads of " << size;
  }
}

TEST(StreamFramerTest, ShrinkingReadWindowDeliversTheSameMessages) {
  const std::string& stream = MixedStream();
  for (size_t size = 1; size <= 40; ++size) {
    // No expected message fits in the 16-byte window, so each one makes the framer reach beyond it
    // while bytes are kept.
    StreamFramer framer(kReceiveBufferSize, 16);
    Collector collector;
    int64_t now_ms = 0;
    for (size_t from = 0; from < stream.size();) {
      const size_t chunk =
          std::min({size, stream.size() - from, framer.SpaceSize()});
      std::copy_n(stream.data() + from, chunk, framer.Space());
      framer.Commit(chunk, collector);
      from += chunk;
      // Quiet spells long enough to shrink the window again and again.
      now_ms += 600;
      // The first call after a large read only notes the time. A later call shrinks, provided that
      // the quiet time has passed and fewer than 16 bytes are kept.
      framer.ShrinkIfQuiet(now_ms);
    }
    EXPECT_EQ(collector.messages, MixedStreamMessages()) << "reads of " << size;
  }
}

TEST(StreamFramerTest, ReadWindowGrowsWhenFilledAndShrinksAfterAQuietSecond) {
  StreamFramer framer(1024, 64);
  Collector collector;
  EXPECT_EQ(framer.SpaceSize(), 64u);
  const std::string short_read(63, 'x');
  // 63 bytes into a room of 64 are no large read, and text without a tag leaves nothing kept, so
  // the room is 64 again.
  framer.FeedForTest(short_read.data(), short_read.size(), collector);
  EXPECT_EQ(framer.SpaceSize(), 64u) << "a read that leaves room";

  const std::string filling(64, 'x');
  framer.FeedForTest(filling.data(), filling.size(), collector);
  EXPECT_EQ(framer.SpaceSize(), 1024u);
  framer.ShrinkIfQuiet(5000);  // the large read's time
  // One millisecond short of the quiet time leaves the window open; the exact time, in the next
  // call, closes it.
  framer.ShrinkIfQuiet(5000 + StreamFramer::kWindowQuietMs - 1);
  EXPECT_EQ(framer.SpaceSize(), 1024u);
  framer.ShrinkIfQuiet(5000 + StreamFramer::kWindowQuietMs);
  EXPECT_EQ(framer.SpaceSize(), 64u);

  // Kept bytes beyond the small window keep the whole buffer open.
  const std::string open = "<OMSG>" + std::string(100, 'y');
  // open is 106 bytes: the first 64 fill the room and widen it, and the other 42 follow. All of
  // them stay kept, so 918 bytes are free.
  framer.FeedForTest(open.data(), open.size(), collector);
  EXPECT_EQ(framer.SpaceSize(), 1024u - open.size());
  framer.ShrinkIfQuiet(20000);
  // The call before noted the large read's time. This one finds 106 bytes kept, not fewer than the
  // 64 of the small window, so it changes nothing however long the quiet lasts.
  framer.ShrinkIfQuiet(40000);
  EXPECT_EQ(framer.SpaceSize(), 1024u - open.size());
  const std::string close = "</OMSG>";
  framer.FeedForTest(close.data(), close.size(), collector);
  EXPECT_EQ(collector.messages, Messages{open + close});
}

TEST(StreamFramerTest, SplitMessageIsDeliveredOnceWhenItsLastByteArrives) {
  const std::string message = Message("<channel>3</channel>");
  for (size_t cut = 1; cut < message.size(); ++cut) {
    StreamFramer framer;
    Collector collector;
    framer.FeedForTest(message.data(), cut, collector);
    EXPECT_TRUE(collector.messages.empty()) << "cut at " << cut;
    framer.FeedForTest(message.data() + cut, message.size() - cut, collector);
    EXPECT_EQ(collector.messages, Messages{message}) << "cut at " << cut;
  }
}

TEST(StreamFramerTest, OpeningTagWaitsForItsClosingTag) {
  StreamFramer framer;
  Collector collector;
  for (std::string_view read : {"<OMSG>first part", " more", " and more"}) {
    framer.FeedForTest(read.data(), read.size(), collector);
    EXPECT_TRUE(collector.messages.empty()) << read;
  }
  const std::string_view end = "</OMSG>after";
  framer.FeedForTest(end.data(), end.size(), collector);
  EXPECT_EQ(collector.messages,
            Messages{"<OMSG>first part more and more</OMSG>"});
}

// Each first read ends inside a tag, and those bytes must survive until the second. Where two
// opening brackets stand in a row, the longest end that begins an opening tag starts at the
// second, so the first bracket is dropped.
TEST(StreamFramerTest, PartialTagsAtTheEndOfAReadAreKept) {
  struct Case {
    std::string first;
    std::string second;
  };
  const Case cases[] = {
      {"junk<", "OMSG>A</OMSG>"},    {"junk<OMS", "G>A</OMSG>"},
      {"junk<OMSG", ">A</OMSG>"},    {"<OMSG>A</", "OMSG>"},
      {"<OMSG>A</OMSG", ">"},        {"<<OMS", "G>A</OMSG>"},
      {"</OMSG><OMS", "G>A</OMSG>"}, {"<OMSG>A<", "/OMSG>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FrameInReads({c.first, c.second}), Messages{Message("A")})
        << c.first << " | " << c.second;
  }
}

TEST(StreamFramerTest, ResetForgetsTheKeptTail) {
  // Each `after` would complete or end the kept tail without the reset.
  struct Case {
    const char* name;
    size_t capacity;
    std::string before_reset;
    std::string after;
  };
  const Case cases[] = {
      {"unfinished message", kReceiveBufferSize, "<OMSG>old",
       "</OMSG>" + Message("new")},
      {"partial opening tag", kReceiveBufferSize, "<OMS",
       "G>gone</OMSG>" + Message("new")},
      {"partial closing tag", kReceiveBufferSize, "<OMSG>old</OMS",
       "G>" + Message("new")},
      {"message too long", 32, "<OMSG>" + std::string(40, 'x'), Message("new")},
  };
  for (const Case& c : cases) {
    StreamFramer framer(c.capacity);
    Collector collector;
    framer.FeedForTest(c.before_reset.data(), c.before_reset.size(), collector);
    // In the last row 46 bytes go into a capacity of 32, so the framer is dropping a long message
    // at this point. Without the reset, the closing tag of the new message would merely end the
    // dropping.
    framer.Reset();
    EXPECT_EQ(framer.SpaceSize(), framer.capacity()) << c.name;
    framer.FeedForTest(c.after.data(), c.after.size(), collector);
    EXPECT_EQ(collector.messages, Messages{Message("new")}) << c.name;
  }
}

TEST(StreamFramerTest, FreeSpaceIsTheCapacityLessTheKeptTail) {
  StreamFramer framer(64);
  Collector collector;
  EXPECT_EQ(framer.SpaceSize(), 64u);
  const std::string_view open = "<OMSG>abc";
  framer.FeedForTest(open.data(), open.size(), collector);
  EXPECT_EQ(framer.SpaceSize(), 64u - open.size());
  const std::string_view close = "</OMSG>tail<OM";
  // Of the 23 bytes then held, the message is delivered, the text after it is dropped and the 3
  // bytes of the partial opening tag stay.
  framer.FeedForTest(close.data(), close.size(), collector);
  EXPECT_EQ(collector.messages, Messages{"<OMSG>abc</OMSG>"});
  EXPECT_EQ(framer.SpaceSize(), 64u - 3);  // "<OM" kept
}

TEST(StreamFramerTest, TinyCapacityStillHoldsTheSmallestMessage) {
  // A capacity of 0 is raised to 13, the 6 + 7 bytes of the two tags.
  StreamFramer framer(0);
  EXPECT_EQ(framer.capacity(), StreamFramer::kMinCapacity);
  // The middle message has 14 bytes, one too many, and the delivery of the third shows that
  // framing goes on after it.
  EXPECT_EQ(FrameAtOnce("<OMSG></OMSG><OMSG>x</OMSG><OMSG></OMSG>", 0),
            (Messages{"<OMSG></OMSG>", "<OMSG></OMSG>"}));
}

struct LengthCase {
  size_t capacity;
  size_t message_length;
  bool delivered;
};

class MessageLengthTest : public testing::TestWithParam<LengthCase> {};

TEST_P(MessageLengthTest, TooLongMessageIsDroppedAndFramingResumes) {
  const LengthCase& c = GetParam();
  const std::string message = MessageOfLength(c.message_length);
  const std::string stream =
      Message("before") + message + "skipped" + Message("after");
  const Messages expected =
      c.delivered ? Messages{Message("before"), message, Message("after")}
                  : Messages{Message("before"), Message("after")};
  EXPECT_EQ(FrameAtOnce(stream, c.capacity), expected);
  // The same when the long message arrives in reads of every size up to a
  // few bytes, so that the closing tag is split while skipping.
  for (size_t size = 1; size <= 9; ++size) {
    std::vector<size_t> cuts;
    for (size_t cut = size; cut < stream.size(); cut += size) {
      cuts.push_back(cut);
    }
    EXPECT_EQ(FrameInReads(CutAt(stream, cuts), c.capacity), expected)
        << "reads of " << size;
  }
}

// A message of exactly the capacity is delivered, since the buffer has one more byte for the zero
// that ends it. With one byte more, the buffer is full before the closing tag is complete, so the
// message is dropped. At 500 bytes the dropping lasts over several fills of the buffer.
INSTANTIATE_TEST_SUITE_P(
    StreamFramer, MessageLengthTest,
    testing::Values(LengthCase{64, 63, true}, LengthCase{64, 64, true},
                    LengthCase{64, 65, false}, LengthCase{64, 500, false},
                    LengthCase{kReceiveBufferSize, kReceiveBufferSize, true},
                    LengthCase{kReceiveBufferSize, kReceiveBufferSize + 1,
                               false}));

TEST(StreamFramerTest, TooLongMessageSwallowsTheOpeningTagsInsideIt) {
  const std::string stream =
      "<OMSG>" + std::string(40, 'x') + Message("inner") + Message("after");
  // The first 32 bytes fill the buffer without a closing tag, and the dropping starts. The inner
  // message would fit with its 18 bytes, but its opening tag is ignored and its closing tag ends
  // the dropping.
  EXPECT_EQ(FrameAtOnce(stream, 32), Messages{Message("after")});
}

TEST(StreamFramerTest, StreamLengthAroundTheCapacityLosesNothing) {
  // Many short messages: the stream's length itself is no limit.
  for (size_t length : {kReceiveBufferSize, kReceiveBufferSize + 1}) {
    Messages expected;
    std::string stream;
    for (int i = 0; stream.size() + 100 < length; ++i) {
      expected.push_back(
          Message("<channel>" + std::to_string(i) + "</channel>"));
      stream += expected.back();
    }
    // Fills the stream up to the exact length. The loop stops once 100 bytes or fewer are left,
    // and its messages are a few dozen bytes long, so more than the 13 bytes MessageOfLength needs
    // remain.
    expected.push_back(MessageOfLength(length - stream.size()));
    stream += expected.back();
    ASSERT_EQ(stream.size(), length);
    EXPECT_EQ(FrameAtOnce(stream), expected) << length;
    // The second cut falls inside the last closing tag, after its first two bytes.
    EXPECT_EQ(FrameInReads(CutAt(stream, {length / 3, length - 5})), expected)
        << length;
  }
}

}  // namespace
