/*
 * Checks that one record renders its fields in two forms, a JSON object and a plain text line,
 * against exact expected strings. The tests build an OutputRecord from an event name, add fields
 * through setters that can be chained, and compare what Json() and Plain() return. The
 * parameterized cases pin down how a single text value is escaped; the later tests cover field
 * order, paths, empty values, numeric settings and text that holds a line break.
 */
#include "host/output_record.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct EscapeCase {
  std::string bytes;
  const char* json;  // the whole object
  const char* plain;
};

class EscapeTest : public ::testing::TestWithParam<EscapeCase> {};

// The same bytes go through both forms because their escaping differs: a line feed is \n in JSON
// but \x0a in plain text.
TEST_P(EscapeTest, EscapesEveryByteThatCouldBreakALine) {
  OutputRecord record("e");
  record.Text("v", GetParam().bytes);
  EXPECT_EQ(record.Json(), GetParam().json);
  EXPECT_EQ(record.Plain(), GetParam().plain);
}

// In plain text, quotes appear around an empty value or one holding a quote mark, while the
// control characters alone stay unquoted, since their escapes hold no space.
INSTANTIATE_TEST_SUITE_P(
    Cases, EscapeTest,
    ::testing::Values(
        EscapeCase{"plain", "{\"event\":\"e\",\"v\":\"plain\"}", "e v=plain"},
        EscapeCase{"", "{\"event\":\"e\",\"v\":\"\"}", "e v=\"\""},
        EscapeCase{"a\"b\\c", "{\"event\":\"e\",\"v\":\"a\\\"b\\\\c\"}",
                   "e v=\"a\\\"b\\\\c\""},
        EscapeCase{"\r\n\t", "{\"event\":\"e\",\"v\":\"\\r\\n\\t\"}",
                   "e v=\\x0d\\x0a\\x09"},
        EscapeCase{std::string("x\0y", 3),
                   "{\"event\":\"e\",\"v\":\"x\\u0000y\"}", "e v=x\\x00y"},
        EscapeCase{"\x1b[2J", "{\"event\":\"e\",\"v\":\"\\u001b[2J\"}",
                   "e v=\\x1b[2J"},
        // A UTF-8 plate passes as it is, in both forms.
        EscapeCase{"\xD0\x90\xD0\x92"
                   "123\xD0\xA1",
                   "{\"event\":\"e\",\"v\":\"\xD0\x90\xD0\x92"
                   "123\xD0\xA1\"}",
                   "e v=\xD0\x90\xD0\x92"
                   "123\xD0\xA1"},
        // Bytes that are no UTF-8 read U+FFFD, and base64 keeps them exact.
        EscapeCase{"A\xC4\xff",
                   "{\"event\":\"e\",\"v\":\"A\xEF\xBF\xBD\xEF\xBF\xBD\","
                   "\"v_base64\":\"QcT/\"}",
                   "e v=A\\xc4\\xff"},
        EscapeCase{"<OMSG></OMSG>", "{\"event\":\"e\",\"v\":\"<OMSG></OMSG>\"}",
                   "e v=<OMSG></OMSG>"}));

TEST(OutputRecordTest, WritesFieldsInOrderAsJson) {
  OutputRecord record("message");
  record.Id("channel_id", 101)
      .Number("n", -7)
      .Text("plate", "AB 1\"")
      .Flag("ok", true)
      .Numbers("codes", {3600, 3601})
      .Texts("tags", {"a", "b c"})
      .Counts("per_channel", {{"101", 2}, {"7", 1}});
  EXPECT_EQ(record.Json("T"),
            "{\"time\":\"T\",\"event\":\"message\",\"channel_id\":101,\"n\":-7,"
            "\"plate\":\"AB 1\\\"\",\"ok\":true,\"codes\":[3600,3601],"
            "\"tags\":[\"a\",\"b c\"],\"per_channel\":{\"101\":2,\"7\":1}}");
  // An id also shows its hexadecimal form here (101 is 0x65), which JSON omits. List items are
  // quoted one by one, so only "b c" gets quotes.
  EXPECT_EQ(record.Plain("T"),
            "T message channel_id=101 (0x65) n=-7 plate=\"AB 1\\\"\" ok=true "
            "codes=3600,3601 tags=a,\"b c\" per_channel=101:2,7:1");
}

TEST(OutputRecordTest, PathsReadAsTheSystemWritesThemInPlainText) {
  OutputRecord record("configured");
  // Path and Text differ only in plain text: Path keeps single backslashes, even inside quotes,
  // while Text doubles them. JSON needs them doubled for both.
  record.Path("library", "Z:\\tmp\\x y\\vedurimds.dll")
      .Text("error", "Z:\\tmp");
  EXPECT_EQ(record.Plain(),
            "configured library=\"Z:\\tmp\\x y\\vedurimds.dll\" "
            "error=Z:\\\\tmp");
  EXPECT_EQ(record.Json(),
            "{\"event\":\"configured\",\"library\":"
            "\"Z:\\\\tmp\\\\x y\\\\vedurimds.dll\",\"error\":\"Z:\\\\tmp\"}");
}

TEST(OutputRecordTest, EmptyListsAndValuesStayVisible) {
  OutputRecord record("x");
  record.Text("empty", "").Numbers("none", {}).Counts("zero", {});
  EXPECT_EQ(record.Json(),
            "{\"event\":\"x\",\"empty\":\"\",\"none\":[],"
            "\"zero\":{}}");
  // The dash and the empty quotes keep a key from standing with nothing after its equals sign.
  EXPECT_EQ(record.Plain(), "x empty=\"\" none=- zero=-");
}

TEST(OutputRecordTest, SettingsThatAreNumbersBecomeJsonNumbers) {
  OutputRecord record("configured");
  record.Setting("port", "7000")
      .Setting("negative", "-5")
      .Setting("leading_zero", "007")
      .Setting("host", "127.0.0.1")
      .Setting("huge", "99999999999999999999")
      .Setting("empty", "");
  // JSON allows no leading zeros, so 007 stays a string, as does the 20-digit value, which exceeds
  // 64 bits.
  EXPECT_EQ(record.Json(),
            "{\"event\":\"configured\",\"port\":7000,\"negative\":-5,"
            "\"leading_zero\":\"007\",\"host\":\"127.0.0.1\","
            "\"huge\":\"99999999999999999999\",\"empty\":\"\"}");
  int64_t value = 0;
  EXPECT_TRUE(IsPlainInteger("-9223372036854775808", &value));
  EXPECT_EQ(value, INT64_MIN);
  // One above INT64_MAX, whereas the lowest 64-bit value above is still accepted.
  EXPECT_FALSE(IsPlainInteger("9223372036854775808", &value));
  EXPECT_FALSE(IsPlainInteger("-", &value));
}

TEST(OutputRecordTest, UntrustedTextCannotEndThePlainLine) {
  OutputRecord record("message");
  record.Text("plate", "A\nnotify code=3601");
  std::string line = record.Plain();
  EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  // The line feed becomes \x0a and the space brings quotes, so the forged notify stays inside the
  // plate field.
  EXPECT_EQ(line, "message plate=\"A\\x0anotify code=3601\"");
}

}  // namespace
