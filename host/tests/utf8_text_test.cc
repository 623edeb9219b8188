/*
 * Runs one table of byte strings through both IsValidUtf8 and PrintableText, then checks Base64
 * separately for inputs that leave zero, one or two bytes over.
 */
#include "host/utf8_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TextCase {
  // Held as std::string so that the last case can carry a zero byte, with its length 3 given
  // explicitly.
  std::string bytes;
  // Independent of escaping: a control character such as ESC is valid UTF-8 and still prints as
  // \x1b.
  bool valid;
  const char* printable;
};

class Utf8TextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(Utf8TextTest, ValidityAndPrintableForm) {
  EXPECT_EQ(IsValidUtf8(GetParam().bytes), GetParam().valid);
  EXPECT_EQ(PrintableText(GetParam().bytes), GetParam().printable);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8TextTest,
    ::testing::Values(
        TextCase{"AB123CD", true, "AB123CD"},
        TextCase{"\xD0\x90\xD0\x92"
                 "123\xD0\xA1",
                 true,
                 "\xD0\x90\xD0\x92"
                 "123\xD0\xA1"},  // Cyrillic plate
        TextCase{"\xF0\x9F\x9A\x97", true, "\xF0\x9F\x9A\x97"},
        TextCase{"a\\b\r\n", true, "a\\\\b\\x0d\\x0a"},
        TextCase{"\x1b]0;x\a", true, "\\x1b]0;x\\x07"},
        TextCase{"\x7f\xC2\x85", true, "\\x7f\\xc2\\x85"},   // DEL, C1 NEL
        TextCase{"\xC4", false, "\\xc4"},                    // Latin-1 Ä
        TextCase{"\xC0\xAF", false, "\\xc0\\xaf"},           // overlong '/'
        TextCase{"\xED\xA0\x80", false, "\\xed\\xa0\\x80"},  // surrogate
        TextCase{"\xF4\x90\x80\x80", false, "\\xf4\\x90\\x80\\x80"},
        TextCase{"\xE2\x82", false, "\\xe2\\x82"},  // cut short
        TextCase{std::string("x\0y", 3), true, "x\\x00y"}));

TEST(Base64Test, EncodesEveryTailLength) {
  EXPECT_EQ(Base64(""), "");
  EXPECT_EQ(Base64("f"), "Zg==");
  EXPECT_EQ(Base64("fo"), "Zm8=");
  EXPECT_EQ(Base64("foo"), "Zm9v");
  // Without a length the literal ends at its zero byte, so two bytes are encoded; the next line
  // passes the length and encodes three.
  EXPECT_EQ(Base64("\xC4\xff\x00"), "xP8=");
  EXPECT_EQ(Base64(std::string("\xC4\xff\x00", 3)), "xP8A");
}

}  // namespace
