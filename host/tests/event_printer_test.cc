/*
 * Feeds messages and notify codes to EventPrinter through its static callbacks and compares the
 * lines and totals that come out. Where printed lines are checked, a CapturedOutput backs a
 * LineWriter, which in turn serves the printer; declared in that order, they are destroyed in
 * reverse, so none outlives what it uses. The writer's flag chooses JSON or plain lines, and the
 * printer's number caps the messages, with 0 for no cap.
 */
#include "host/event_printer.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "host/tests/captured_output.h"

namespace {

// Passes the printer as the callback's context argument. The length comes from the string and so
// leaves out the final NUL.
void Deliver(EventPrinter* printer, int64_t channel_id,
             const std::string& text) {
  EventPrinter::OnMetadata(1, channel_id, text.c_str(),
                           static_cast<int>(text.size()), printer);
}

struct MessageCase {
  const char* label;
  std::string text;
  const char* plain;
};

class MessageRecordTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(MessageRecordTest, ShowsTheElementsTheMessageHolds) {
  const std::string& text = GetParam().text;
  EXPECT_EQ(EventPrinter::MessageRecord(101, text.c_str(),
                                        static_cast<int>(text.size()))
                .Plain(),
            GetParam().plain);
}

// The bytes figure covers the whole text, tags included: <OMSG></OMSG> gives 6 + 7 = 13. An
// element that is absent or never closed yields no field, and a closing tag before the opening one
// is passed over. Control characters must come out as \x escapes, and a value with blanks, quotes
// or '=' in quotes.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageRecordTest,
    ::testing::Values(
        MessageCase{"all",
                    "<OMSG><Event>Plate</Event><channel>3</channel><PostId>"
                    "P-000042</PostId><Plate>AB123CD</Plate></OMSG>",
                    "message channel_id=101 (0x65) bytes=100 channel=3 "
                    "post_id=P-000042 plate=AB123CD"},
        // The element as it stands; the stand-in does not parse it.
        MessageCase{"no_plate",
                    "<OMSG><channel> 1\n2 </channel><PostId>x</PostId></OMSG>",
                    "message channel_id=101 (0x65) bytes=55 "
                    "channel=\" 1\\x0a2 \" post_id=x"},
        MessageCase{"nothing", "<OMSG></OMSG>",
                    "message channel_id=101 (0x65) bytes=13"},
        MessageCase{"closing_tag_first", "</Plate><Plate>Q</Plate><PostId>x",
                    "message channel_id=101 (0x65) bytes=33 plate=Q"},
        MessageCase{"hostile_plate",
                    "<PostId>p</PostId><Plate>\x1b]0;x\a\"=</Plate>",
                    "message channel_id=101 (0x65) bytes=41 post_id=p "
                    "plate=\"\\x1b]0;x\\x07\\\"=\""}),
    [](const ::testing::TestParamInfo<MessageCase>& p) {
      // GoogleTest builds the test's name from this label, so labels must be unique and hold only
      // letters, digits and underscores.
      return std::string(p.param.label);
    });

// The length is reported as it was given, 10 or -1, but no element is looked for in a null text or
// one of negative length.
TEST(EventPrinterTest, ANullOrNegativeMessageIsShownAsEmpty) {
  EXPECT_EQ(EventPrinter::MessageRecord(5, nullptr, 10).Plain(),
            "message channel_id=5 (0x5) bytes=10");
  EXPECT_EQ(EventPrinter::MessageRecord(5, "<PostId>x</PostId>", -1).Plain(),
            "message channel_id=5 (0x5) bytes=-1");
}

TEST(EventPrinterTest, PrintsMessagesAndCodesAndSumsThemUp) {
  CapturedOutput output;
  LineWriter writer(output.file(), false);
  EventPrinter printer(&writer, 0);
  EventPrinter::OnNotify(1, 3601, &printer);
  Deliver(&printer, 101, "<channel>3</channel><PostId>a</PostId>");
  Deliver(&printer, 102, "<channel>3</channel><PostId>a</PostId>");
  Deliver(&printer, 101, "<channel>3</channel><PostId>b</PostId>");
  EventPrinter::OnNotify(1, 3600, &printer);
  EventPrinter::OnNotify(1, 42, &printer);
  // "a" went to two channels: one message, two deliveries.
  EXPECT_EQ(printer.messages(), 2);

  std::vector<std::string> lines = output.Lines();
  // Each of the six calls prints one line, in call order, so index 2 is the delivery to channel
  // 102 and index 5 the unknown code.
  ASSERT_EQ(lines.size(), 6u);
  // The 12 characters between T and Z are a time to the millisecond, such as 12:34:56.789.
  EXPECT_TRUE(std::regex_match(
      lines[0], std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:.]{12}Z "
                           "notify code=3601 meaning=\"connection made or "
                           "model running\"")))
      << lines[0];
  EXPECT_EQ(WithoutTime(lines[2]),
            "message channel_id=102 (0x66) bytes=38 channel=3 post_id=a");
  EXPECT_EQ(WithoutTime(lines[5]), "notify code=42 meaning=\"unknown code\"");
  // The codes are ordered as text, not by value, which puts 42 after 3601.
  EXPECT_EQ(printer.Summary().Plain(),
            "summary messages=2 deliveries=3 per_channel=101:2,102:1 "
            "codes=3600:1,3601:1,42:1 after_count=0");
}

TEST(EventPrinterTest, TellsMessagesFromDeliveries) {
  CapturedOutput output;
  LineWriter writer(output.file(), false);
  EventPrinter printer(&writer, 0);
  const std::string a = "<PostId>a</PostId>";
  const std::string b = "<PostId>b</PostId>";
  // The same bytes again to a channel they reached: a new message.
  for (const auto& [channel, text] :
       std::vector<std::pair<int64_t, std::string>>{
           {1, a}, {2, a}, {1, a}, {1, b}, {2, b}, {3, b}, {3, a}}) {
    Deliver(&printer, channel, text);
  }
  DeliveryTotals totals = printer.Totals();
  EXPECT_EQ(totals.messages, 4);
  EXPECT_EQ(totals.deliveries, 7);
  EXPECT_EQ(totals.per_channel,
            (std::map<int64_t, int64_t>{{1, 3}, {2, 2}, {3, 2}}));
  EXPECT_GE(totals.last_delivery_ms, 0);
}

TEST(EventPrinterTest, JsonLinesCarryTheWholeMessageText) {
  CapturedOutput output;
  LineWriter writer(output.file(), true);
  EventPrinter printer(&writer, 0);
  Deliver(&printer, 7, "<OMSG><Plate>\"x\"</Plate></OMSG>\r\n");
  std::vector<std::string> lines = output.Lines();
  // The message's own CR and LF count towards the 33 bytes, but they are escaped, so the output is
  // still a single line.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(WithoutTime(lines[0]),
            "{\"event\":\"message\",\"channel_id\":7,\"bytes\":33,"
            "\"plate\":\"\\\"x\\\"\",\"text\":\"<OMSG><Plate>\\\"x\\\"</Plate>"
            "</OMSG>\\r\\n\"}");
}

TEST(EventPrinterTest, MessagesBeyondTheCountAreIgnored) {
  CapturedOutput output;
  LineWriter writer(output.file(), false);
  EventPrinter printer(&writer, 2);
  // Each round sends the same bytes to channels 9 and 8, which is one message and two deliveries.
  // The cap of 2 lets two rounds through, giving four lines; after_count then counts the other
  // three rounds as messages, not as six deliveries.
  for (int i = 0; i < 5; ++i) {
    Deliver(&printer, 9, "<PostId>x</PostId>");
    Deliver(&printer, 8, "<PostId>x</PostId>");
  }
  EXPECT_EQ(printer.messages(), 2);
  EXPECT_EQ(output.Lines().size(), 4u);
  EXPECT_EQ(printer.Summary().Plain(),
            "summary messages=2 deliveries=4 per_channel=8:2,9:2 codes=- "
            "after_count=3");
}

TEST(EventPrinterTest, WithoutMessageLinesItStillCounts) {
  CapturedOutput output;
  LineWriter writer(output.file(), false);
  // The last argument turns message lines off; notify lines are still printed.
  EventPrinter printer(&writer, 0, false);
  Deliver(&printer, 9, "<PostId>x</PostId>");
  EventPrinter::OnNotify(1, 3601, &printer);
  ASSERT_EQ(output.Lines().size(), 1u);
  EXPECT_EQ(WithoutTime(output.Lines()[0]).rfind("notify code=3601", 0), 0u);
  EXPECT_EQ(printer.messages(), 1);
}

TEST(EventPrinterTest, LinesFromManyThreadsNeverInterleave) {
  CapturedOutput output;
  LineWriter writer(output.file(), true);
  EventPrinter printer(&writer, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // The thread number is both the channel and part of the id, and the last digit changes from
    // one round to the next, so each delivery counts as a new message: 4 * 200 = 800. With a
    // notify line for each, that makes 1600 lines.
    threads.emplace_back([&printer, t] {
      for (int i = 0; i < 200; ++i) {
        Deliver(&printer, t,
                "<channel>1</channel><PostId>P" + std::to_string(t) +
                    std::to_string(i % 10) + "</PostId>");
        EventPrinter::OnNotify(1, 3601, &printer);
      }
    });
  }
  // The buffer may be read only once no thread writes to it any more.
  for (std::thread& thread : threads) thread.join();
  std::vector<std::string> lines = output.Lines();
  ASSERT_EQ(lines.size(), 1600u);
  // The 40 bytes are 20 for the channel element and 20 for the PostId element with its
  // three-character id.
  std::regex message(
      "\\{\"time\":\"[^\"]+\",\"event\":\"message\",\"channel_id\":[0-3],"
      "\"bytes\":40,\"channel\":\"1\",\"post_id\":\"P[0-9]{2}\",\"text\":\"[^"
      "\"]+"
      "\"\\}");
  std::regex notify(
      "\\{\"time\":\"[^\"]+\",\"event\":\"notify\",\"code\":3601,"
      "\"meaning\":\"[^\"]+\"\\}");
  std::string previous_time;
  for (const std::string& line : lines) {
    ASSERT_TRUE(std::regex_match(line, message) ||
                std::regex_match(line, notify))
        << line;
    // Fixed-width UTC times: their text order is their time order.
    const std::string time = line.substr(9, 24);
    // Holds only if a line's time is taken in the same order as the lines are written; a time
    // taken before waiting for another thread's line could run backwards here.
    EXPECT_LE(previous_time, time) << line;
    previous_time = time;
  }
  EXPECT_EQ(printer.messages(), 800);
}

}  // namespace
