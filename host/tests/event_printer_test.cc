#include "host/event_printer.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "host/tests/captured_output.h"

namespace {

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

INSTANTIATE_TEST_SUITE_P(
    Cases, MessageRecordTest,
    ::testing::Values(
        MessageCase{"all",
                    "<OMSG><Event>Plate</Event><channel>3</channel><PostId>"
                    "P-000042</PostId><Plate>AB123CD</Plate></OMSG>",
                    "message channel_id=101 bytes=100 channel=3 "
                    "post_id=P-000042 plate=AB123CD"},
        MessageCase{"no_plate",
                    "<OMSG><channel> 1\n2 </channel><PostId>x</PostId></OMSG>",
                    "message channel_id=101 bytes=55 channel=12 post_id=x"},
        MessageCase{"nothing", "<OMSG></OMSG>",
                    "message channel_id=101 bytes=13"},
        MessageCase{"hostile_plate",
                    "<PostId>p</PostId><Plate>\x1b]0;x\a\"=</Plate>",
                    "message channel_id=101 bytes=41 post_id=p "
                    "plate=\"\\x1b]0;x\\x07\\\"=\""}),
    [](const ::testing::TestParamInfo<MessageCase>& p) {
      return std::string(p.param.label);
    });

TEST(EventPrinterTest, ANullOrNegativeMessageIsShownAsEmpty) {
  EXPECT_EQ(EventPrinter::MessageRecord(5, nullptr, 10).Plain(),
            "message channel_id=5 bytes=10");
  EXPECT_EQ(EventPrinter::MessageRecord(5, "<PostId>x</PostId>", -1).Plain(),
            "message channel_id=5 bytes=-1");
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
  EXPECT_EQ(printer.messages(), 3);

  std::vector<std::string> lines = output.Lines();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_TRUE(std::regex_match(
      lines[0], std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:.]{12}Z "
                           "notify code=3601 meaning=\"connection made or "
                           "model running\"")))
      << lines[0];
  EXPECT_EQ(WithoutTime(lines[2]),
            "message channel_id=102 bytes=38 channel=3 post_id=a");
  EXPECT_EQ(WithoutTime(lines[5]), "notify code=42 meaning=\"unknown code\"");
  EXPECT_EQ(printer.Summary().Plain(),
            "summary messages=3 per_channel=101:2,102:1 "
            "codes=3600:1,3601:1,42:1");
}

TEST(EventPrinterTest, JsonLinesCarryTheWholeMessageText) {
  CapturedOutput output;
  LineWriter writer(output.file(), true);
  EventPrinter printer(&writer, 0);
  Deliver(&printer, 7, "<OMSG><Plate>\"x\"</Plate></OMSG>\r\n");
  std::vector<std::string> lines = output.Lines();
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
  for (int i = 0; i < 5; ++i) Deliver(&printer, 9, "<PostId>x</PostId>");
  EXPECT_EQ(printer.messages(), 2);
  EXPECT_EQ(output.Lines().size(), 2u);
  EXPECT_EQ(printer.Summary().Plain(),
            "summary messages=2 per_channel=9:2 codes=- ignored=3");
}

TEST(EventPrinterTest, LinesFromManyThreadsNeverInterleave) {
  CapturedOutput output;
  LineWriter writer(output.file(), true);
  EventPrinter printer(&writer, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&printer, t] {
      for (int i = 0; i < 200; ++i) {
        Deliver(&printer, t, "<channel>1</channel><PostId>P</PostId>");
        EventPrinter::OnNotify(1, 3601, &printer);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::vector<std::string> lines = output.Lines();
  ASSERT_EQ(lines.size(), 1600u);
  std::regex message(
      "\\{\"time\":\"[^\"]+\",\"event\":\"message\",\"channel_id\":[0-3],"
      "\"bytes\":38,\"channel\":\"1\",\"post_id\":\"P\",\"text\":\"[^\"]+"
      "\"\\}");
  std::regex notify(
      "\\{\"time\":\"[^\"]+\",\"event\":\"notify\",\"code\":3601,"
      "\"meaning\":\"[^\"]+\"\\}");
  for (const std::string& line : lines) {
    ASSERT_TRUE(std::regex_match(line, message) ||
                std::regex_match(line, notify))
        << line;
  }
  EXPECT_EQ(printer.messages(), 800);
}

}  // namespace
