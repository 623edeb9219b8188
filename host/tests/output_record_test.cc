#include "host/output_record.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct EscapeCase {
  std::string bytes;
  const char* json;
  const char* printable;
};

class EscapeTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeTest, EscapesEveryByteThatCouldBreakALine) {
  EXPECT_EQ(JsonQuote(GetParam().bytes), GetParam().json);
  EXPECT_EQ(PrintableText(GetParam().bytes), GetParam().printable);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EscapeTest,
    ::testing::Values(
        EscapeCase{"plain", "\"plain\"", "plain"}, EscapeCase{"", "\"\"", ""},
        EscapeCase{"a\"b\\c", "\"a\\\"b\\\\c\"", "a\"b\\\\c"},
        EscapeCase{"\r\n\t", "\"\\r\\n\\t\"", "\\x0d\\x0a\\x09"},
        EscapeCase{std::string("x\0y", 3), "\"x\\u0000y\"", "x\\x00y"},
        EscapeCase{"\x1b[2J", "\"\\u001b[2J\"", "\\x1b[2J"},
        EscapeCase{"\x7f\x80\xff", "\"\\u007f\\u0080\\u00ff\"",
                   "\\x7f\\x80\\xff"},
        EscapeCase{"<OMSG></OMSG>", "\"<OMSG></OMSG>\"", "<OMSG></OMSG>"}));

TEST(OutputRecordTest, WritesFieldsInOrderAsJson) {
  OutputRecord record("message");
  record.Number("channel_id", -101)
      .Text("plate", "AB 1\"")
      .Flag("ok", true)
      .Numbers("codes", {3600, 3601})
      .Texts("tags", {"a", "b c"})
      .Counts("per_channel", {{"101", 2}, {"7", 1}});
  EXPECT_EQ(record.Json("T"),
            "{\"time\":\"T\",\"event\":\"message\",\"channel_id\":-101,"
            "\"plate\":\"AB 1\\\"\",\"ok\":true,\"codes\":[3600,3601],"
            "\"tags\":[\"a\",\"b c\"],\"per_channel\":{\"101\":2,\"7\":1}}");
  EXPECT_EQ(record.Plain("T"),
            "T message channel_id=-101 plate=\"AB 1\\\"\" ok=true "
            "codes=3600,3601 tags=a,\"b c\" per_channel=101:2,7:1");
}

TEST(OutputRecordTest, EmptyListsAndValuesStayVisible) {
  OutputRecord record("x");
  record.Text("empty", "").Numbers("none", {}).Counts("zero", {});
  EXPECT_EQ(record.Json(),
            "{\"event\":\"x\",\"empty\":\"\",\"none\":[],"
            "\"zero\":{}}");
  EXPECT_EQ(record.Plain(), "x empty=\"\" none=- zero=-");
}

TEST(OutputRecordTest, UntrustedTextCannotEndThePlainLine) {
  OutputRecord record("message");
  record.Text("plate", "A\nnotify code=3601");
  std::string line = record.Plain();
  EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  EXPECT_EQ(line, "message plate=\"A\\x0anotify code=3601\"");
}

}  // namespace
