/*
 * Drives LineWriter on a captured stream and checks what it wrote: status lines that are redrawn
 * in place, plain and JSON records, and lines that a callback slips in ahead of a record.
 */
#include "host/line_writer.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "host/tests/captured_output.h"

namespace {

// Joins the lines again so that one regex can cover the whole output, carriage returns and escape
// codes included.
std::string Everything(CapturedOutput* output) {
  std::string text;
  for (const std::string& line : output->Lines()) text += line + "\n";
  return text;
}

TEST(LineWriterTest, OnATerminalTheStatusLineIsRewrittenBelowTheOthers) {
  CapturedOutput output;
  LineWriter writer(output.file(), false, true);
  writer.WriteStatus(OutputRecord("stats").Number("n", 1));
  writer.WriteStatus(OutputRecord("stats").Number("n", 2));
  writer.Write(OutputRecord("notify").Number("code", 3600));
  writer.EndStatus();
  const std::string t = "[0-9T:.Z-]+ ";
  // A status starts by clearing its line and ends without a newline. The notify record clears
  // "n=2", takes its place with a newline, and the status is drawn again below; EndStatus then
  // adds the last newline.
  EXPECT_TRUE(
      std::regex_match(Everything(&output),
                       std::regex("\r\x1b\\[K" + t + "stats n=1\r\x1b\\[K" + t +
                                  "stats n=2\r\x1b\\[K" + t +
                                  "notify code=3600\n" + t + "stats n=2\n")))
      << Everything(&output);
}

TEST(LineWriterTest, ElsewhereAStatusIsAPlainLine) {
  for (bool json : {false, true}) {
    CapturedOutput output;
    LineWriter writer(output.file(), json, !json);
    writer.WriteStatus(OutputRecord("stats").Number("n", 1));
    writer.EndStatus();
    ASSERT_EQ(output.Lines().size(), 1u);
    EXPECT_EQ(WithoutTime(output.Lines()[0]),
              json ? "{\"event\":\"stats\",\"n\":1}" : "stats n=1");
  }
}

TEST(LineWriterTest, WaitingLinesComeBeforeEachLineOfItsOwn) {
  CapturedOutput output;
  LineWriter writer(output.file(), true);
  int waiting = 2;
  // The callback runs inside Write and counts down from 2, so its two lines, n=2 and n=1, come out
  // before the identity record.
  writer.SetBeforeEachLine([&writer, &waiting] {
    while (waiting > 0) {
      writer.WriteWaiting(OutputRecord("plugin_output").Number("n", waiting--));
    }
  });
  writer.Write(OutputRecord("identity"));
  std::vector<std::string> lines = output.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(WithoutTime(lines[0]), "{\"event\":\"plugin_output\",\"n\":2}");
  EXPECT_EQ(WithoutTime(lines[2]), "{\"event\":\"identity\"}");
}

}  // namespace
