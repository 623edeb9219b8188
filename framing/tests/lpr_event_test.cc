/*
 * Checks three readers of a message's text: the keep-alive test, the text between two tags, and
 * the channel together with the PostId. Table rows give a text and what the reader must return and
 * store. Outputs hold marker values before each call, so a row can also demand that a reader left
 * one alone. The last test moves the elements through the text instead, so that they begin at each
 * place within a scan's span.
 */
#include "framing/lpr_event.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "framing/tag_scan.h"

namespace {

using namespace std::string_literals;  // "...\0..."s keeps its zero bytes

constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();
// No input row can yield this text, so finding it after a call shows that the output was not
// written.
const char kUntouched[] = "untouched";

struct WatchDogCase {
  std::string message;
  bool expected;
};

// The text between the first opening and the first closing Event tag must equal WatchDog byte for
// byte: blanks, line ends and case count, and a second element is not looked at. With the closing
// tag ahead of the opening one, the text counts as empty.
TEST(IsWatchDogTest, OnlyTheExactWordBetweenTheFirstTags) {
  const WatchDogCase cases[] = {
      {"<OMSG><Event>WatchDog</Event></OMSG>", true},
      {"<Event>WatchDog</Event>", true},
      {"<OMSG><a>1</a><Event>WatchDog</Event><b/></OMSG>", true},
      {"<Event>WatchDog</Event><Event>Plate</Event>", true},
      {"<Event>Plate</Event><Event>WatchDog</Event>", false},
      {"<Event>watchdog</Event>", false},
      {"<Event>WATCHDOG</Event>", false},
      {"<Event> WatchDog</Event>", false},
      {"<Event>WatchDog </Event>", false},
      {"<Event>\r\nWatchDog</Event>", false},
      {"<Event>WatchDog\n</Event>", false},
      {"<Event>WatchDogs</Event>", false},
      {"<Event>Watch\0Dog</Event>"s, false},
      {"<Event></Event>", false},
      {"<Event>WatchDog", false},
      {"WatchDog</Event>", false},
      {"</Event>WatchDog<Event>", false},  // closing tag first: empty inner
      {"<event>WatchDog</event>", false},
      {"", false},
  };
  for (const WatchDogCase& c : cases) {
    EXPECT_EQ(IsWatchDog(c.message), c.expected) << c.message;
  }
}

struct TagCase {
  std::string text;
  std::string open_tag;
  std::string close_tag;
  bool found;
  std::string content;  // kUntouched when not found
};

// Spaces, carriage returns and line feeds vanish wherever they stand, while tabs and other bytes
// stay. Both tags are searched for from the start of the text: where the closing tag is also the
// end of the opening one, its first match is at offset 2, inside the opening tag, so the element
// is found with empty content.
TEST(ExtractTagTextTest, ContentBetweenTheFirstTagsWithoutBlanks) {
  const TagCase cases[] = {
      {"<channel> 1\n2</channel>", "<channel>", "</channel>", true, "12"},
      {"<a> x\r\ny z \r\n</a>", "<a>", "</a>", true, "xyz"},
      {"<a>\tx\vy</a>", "<a>", "</a>", true, "\tx\vy"},  // other bytes stay
      {"<a></a>", "<a>", "</a>", true, ""},
      {"<a> \r\n </a>", "<a>", "</a>", true, ""},
      {"head<a>1</a><a>2</a>", "<a>", "</a>", true, "1"},
      {"<a>1<a>2</a>", "<a>", "</a>", true, "1<a>2"},
      {"</a>x<a>y</a>", "<a>", "</a>", true, ""},  // first closing tag first
      {"<ab>x</ab>", "<ab>", "b>", true, ""},      // closing inside opening
      {"<a>z\0y</a>"s, "<a>", "</a>", true, "z\0y"s},
      {"<a>1", "<a>", "</a>", false, kUntouched},
      {"1</a>", "<a>", "</a>", false, kUntouched},
      {"<A>1</A>", "<a>", "</a>", false, kUntouched},
      {"", "<a>", "</a>", false, kUntouched},
  };
  for (const TagCase& c : cases) {
    std::string content = kUntouched;
    EXPECT_EQ(ExtractTagText(c.text, c.open_tag, c.close_tag, &content),
              c.found)
        << c.text;
    EXPECT_EQ(content, c.content) << c.text;
  }
}

struct RouteCase {
  std::string text;
  bool found;
  int32_t channel;      // kUnsetChannel when its element is missing
  std::string post_id;  // kUntouched when its element is missing
};

// No row's text gives -77, so this value after a call means that the channel was not written.
constexpr int32_t kUnsetChannel = -77;

// Blanks go first, so 1 and 2 with a line feed between them read as 12. Then a leading number
// counts and the rest is ignored, no digits give 0, and a value beyond int32_t stops at the nearer
// limit, as 2147483648 gives 2147483647. An element that is found is stored even when the other is
// missing and the result is false.
TEST(ParseChannelAndPostIdTest, ReadsBothElements) {
  const RouteCase cases[] = {
      {"<OMSG><channel>3</channel><PostId>P1</PostId></OMSG>", true, 3, "P1"},
      {"<PostId>P1</PostId><channel>3</channel>", true, 3, "P1"},
      {"<channel> 1\n2</channel><PostId> A B\r\n</PostId>", true, 12, "AB"},
      {"<channel>-5</channel><PostId></PostId>", true, -5, ""},
      {"<channel>+7</channel><PostId>x</PostId>", true, 7, "x"},
      {"<channel>\t9</channel><PostId>x</PostId>", true, 9, "x"},
      {"<channel>12abc</channel><PostId>x</PostId>", true, 12, "x"},
      {"<channel>abc</channel><PostId>x</PostId>", true, 0, "x"},
      {"<channel></channel><PostId>x</PostId>", true, 0, "x"},
      {"</channel>5<channel><PostId>x</PostId>", true, 0, "x"},
      {"<channel>2147483647</channel><PostId>x</PostId>", true, kInt32Max, "x"},
      {"<channel>-2147483648</channel><PostId>x</PostId>", true, kInt32Min,
       "x"},
      {"<channel>2147483648</channel><PostId>x</PostId>", true, kInt32Max, "x"},
      {"<channel>-2147483649</channel><PostId>x</PostId>", true, kInt32Min,
       "x"},
      {"<channel>99999999999999999999999</channel><PostId>x</PostId>", true,
       kInt32Max, "x"},
      {"<channel>-99999999999999999999999</channel><PostId>x</PostId>", true,
       kInt32Min, "x"},
      {"<channel>3</channel>", false, 3, kUntouched},
      {"<channel>3</channel><PostId>x", false, 3, kUntouched},
      {"<PostId>P1</PostId>", false, kUnsetChannel, "P1"},
      {"<Channel>3</Channel><PostId>P1</PostId>", false, kUnsetChannel, "P1"},
      {"<OMSG></OMSG>", false, kUnsetChannel, kUntouched},
      {"", false, kUnsetChannel, kUntouched},
  };
  for (const RouteCase& c : cases) {
    int32_t channel = kUnsetChannel;
    std::string post_id = kUntouched;
    EXPECT_EQ(ParseChannelAndPostId(c.text, &channel, &post_id), c.found)
        << c.text;
    EXPECT_EQ(channel, c.channel) << c.text;
    EXPECT_EQ(post_id, c.post_id) << c.text;
    // Without a place for the PostId, only its presence counts.
    int32_t channel_only = kUnsetChannel;
    EXPECT_EQ(ParseChannelAndPostId(c.text, &channel_only, nullptr), c.found)
        << c.text;
    EXPECT_EQ(channel_only, c.channel) << c.text;
  }
}

// Other tags, so that the scan has starts to visit before and after.
std::string Filler(size_t length) {
  std::string filler;
  // length need not be a multiple of 4: Filler(6) ends in a cut-off tag, which puts a stray tag
  // start just before the element under test.
  for (size_t i = 0; i < length; ++i) filler += "<a/>"[i % 4];
  return filler;
}

TEST(ParseChannelAndPostIdTest, ReadsTheElementsAtEveryPlaceOfTheScan) {
  // Runs from 0 to 67, so the first element starts at each bit of two 32-byte spans and then in a
  // third.
  for (size_t before = 0; before <= 2 * kTagSpan + 3; ++before) {
    // The two elements take 38 bytes, so with nothing before them these lengths leave 6, 7 and 22
    // bytes for the last span. TagStartsSse2 takes the first two with the byte loop and the third
    // with two overlapping halves.
    for (size_t after : {size_t{0}, size_t{1}, kTagSpan / 2}) {
      const std::string text = Filler(before) +
                               "<channel>7</channel><PostId>P</PostId>" +
                               Filler(after);
      int32_t channel = kUnsetChannel;
      std::string post_id = kUntouched;
      EXPECT_TRUE(ParseChannelAndPostId(text, &channel, &post_id)) << text;
      EXPECT_EQ(channel, 7) << text;
      EXPECT_EQ(post_id, "P") << text;
      EXPECT_TRUE(IsWatchDog(Filler(before) + "<Event>WatchDog</Event>" +
                             Filler(after)))
          << before << " " << after;
    }
  }
}

}  // namespace
