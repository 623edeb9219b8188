/*
 * Checks the message source through its factory calls and Next: generated plates, a fixed item
 * list and a replay file. Generated messages are read back tag by tag, so the tests depend on
 * single values rather than on whole strings. The file tests cover what the factory refuses, which
 * it reports as a null pointer plus a reason in the error string.
 */
#include "server/message_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/tests/loopback_client.h"

namespace {

// Gives "?" if either tag is absent, so a missing element shows up as a mismatch. For an Event
// element with the text Plate at the start of a message, the tags begin at 0 and 12 and the
// opening one is 7 long, which leaves 12 - 0 - 7 = 5 characters.
std::string Element(const std::string& message, const std::string& name) {
  std::string open = "<" + name + ">";
  size_t start = message.find(open);
  size_t end = message.find("</" + name + ">");
  if (start == std::string::npos || end == std::string::npos) return "?";
  return message.substr(start + open.size(), end - start - open.size());
}

TEST(MessageSourceTest, GeneratesPlatesRoundRobinWithCountingPostIds) {
  auto source = MessageSource::Generated({4, -1, 12}, 9);
  std::vector<std::string> channels;
  std::vector<std::string> post_ids;
  for (int i = 0; i < 5; ++i) {
    std::string message;
    ASSERT_TRUE(source->Next(&message));
    ASSERT_EQ(FramesIn(message).size(), 1u);
    EXPECT_EQ(message.substr(message.size() - 2), "\r\n");
    EXPECT_EQ(Element(message, "Event"), "Plate");
    channels.push_back(Element(message, "channel"));
    post_ids.push_back(Element(message, "PostId"));
  }
  EXPECT_EQ(channels, (std::vector<std::string>{"4", "-1", "12", "4", "-1"}));
  EXPECT_EQ(post_ids,
            (std::vector<std::string>{"P-000001", "P-000002", "P-000003",
                                      "P-000004", "P-000005"}));
}

TEST(MessageSourceTest, SameSeedGivesSamePlates) {
  auto first = MessageSource::Generated({1}, 42);
  auto second = MessageSource::Generated({1}, 42);
  auto other = MessageSource::Generated({1}, 43);
  std::string a, b, c;
  ASSERT_TRUE(first->Next(&a));
  ASSERT_TRUE(second->Next(&b));
  ASSERT_TRUE(other->Next(&c));
  EXPECT_EQ(Element(a, "Plate"), Element(b, "Plate"));
  // Plate and confidence are joined so that a chance match in one of them does not fail the test.
  EXPECT_NE(Element(a, "Plate") + Element(a, "Confidence"),
            Element(c, "Plate") + Element(c, "Confidence"));
}

TEST(MessageSourceTest, ItemsAreReplayedOnceInOrder) {
  auto source = MessageSource::FromItems({"one", "two"});
  std::string message;
  ASSERT_TRUE(source->Next(&message));
  EXPECT_EQ(message, "one");
  ASSERT_TRUE(source->Next(&message));
  EXPECT_EQ(message, "two");
  // A used-up list returns false and leaves the caller's string as it was.
  EXPECT_FALSE(source->Next(&message));
  EXPECT_EQ(message, "two");
}

TEST(MessageSourceTest, RefusesAFileThatIsNotThere) {
  std::string error;
  EXPECT_EQ(MessageSource::FromFile("/nonexistent/x", false, &error), nullptr);
  EXPECT_NE(error.find("cannot open replay file /nonexistent/x"),
            std::string::npos)
      << error;
}

TEST(MessageSourceTest, RefusesAFileWithoutMessages) {
  char path[] = "/tmp/lpr_empty_XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // Blank lines hold no message when read line by line, yet the same four bytes are accepted as
  // raw.
  ASSERT_EQ(write(fd, "\n\r\n\n", 4), 4);
  close(fd);
  std::string error;
  EXPECT_EQ(MessageSource::FromFile(path, false, &error), nullptr);
  EXPECT_NE(error.find("holds no message"), std::string::npos) << error;
  EXPECT_NE(MessageSource::FromFile(path, true, &error), nullptr)
      << "raw bytes are a chunk even without a frame";
  std::remove(path);
}

}  // namespace
