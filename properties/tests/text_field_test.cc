/*
 * Tests writing and reading of fixed-width char fields, both through the array templates and with
 * an explicit size. Buffers are mostly filled with a marker letter first, so that missing padding
 * or a write past the size shows up.
 */
#include "properties/text_field.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(TextFieldTest, WritesShortTextPaddedWithNul) {
  char field[8];
  std::memset(field, 'x', sizeof(field));
  WriteTextField("abc", field);
  // memcmp looks at all 8 bytes; a string comparison would stop at the first NUL and miss bad
  // padding.
  EXPECT_EQ(0, std::memcmp(field, "abc\0\0\0\0\0", 8));
}

TEST(TextFieldTest, CutsLongTextAndEndsWithNul) {
  const struct {
    std::string text;
    std::string stored;
  } cases[] = {
      {"1234567", "1234567"},   // exactly N-1 bytes
      {"12345678", "1234567"},  // N bytes
      {"123456789abc", "1234567"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    char field[8];
    std::memset(field, 'x', sizeof(field));
    WriteTextField(c.text, field);
    // Checked on its own, because ReadTextField would also accept a field without a closing NUL.
    EXPECT_EQ('\0', field[7]);
    EXPECT_EQ(c.stored, ReadTextField(field));
  }
}

// With size 4, "abcdef" leaves room for three letters and the NUL; the two x bytes behind them
// must survive.
TEST(TextFieldTest, SizedFormWritesWithinSize) {
  char buffer[6];
  std::memset(buffer, 'x', sizeof(buffer));
  WriteTextField("abcdef", buffer, 4);
  EXPECT_EQ(0, std::memcmp(buffer, "abc\0xx", 6));
  EXPECT_EQ("abc", ReadTextField(buffer, 4));

  WriteTextField("abc", buffer, 0);  // nothing to write into
  // Still the first letter of the earlier write.
  EXPECT_EQ('a', buffer[0]);
  EXPECT_EQ("", ReadTextField(buffer, 0));
}

TEST(TextFieldTest, ReadsUpToFirstNul) {
  const char field[8] = {'a', 'b', '\0', 'c', 'd', '\0', '\0', '\0'};
  EXPECT_EQ("ab", ReadTextField(field));
}

TEST(TextFieldTest, ReadsFieldWithoutNulAsAllItsBytes) {
  // The byte after the field is a different letter: it must never be read.
  struct {
    char field[8];
    char after;
  } record;
  std::memset(record.field, 'a', sizeof(record.field));
  record.after = 'z';
  EXPECT_EQ(std::string(8, 'a'), ReadTextField(record.field));
  // The explicit size limits the read even though the field goes on with the same letter.
  EXPECT_EQ(std::string(5, 'a'), ReadTextField(record.field, 5));
}

TEST(TextFieldTest, KeepsBytesAbove127) {
  char field[4];
  WriteTextField("\xE9\xFF", field);
  EXPECT_EQ("\xE9\xFF", ReadTextField(field));
}

}  // namespace
