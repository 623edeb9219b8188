/*
 * Checks the decimal readers and the 64-bit formatter against tables of expected results and,
 * where the standard library defines the outcome, against atoi and the string streams as well. The
 * readers part ways beyond 32 bits: AtoiSaturated clamps to the nearest limit, while ExtractInt32
 * reports failure.
 */
#include "sysutils/number_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>

namespace {

constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();

struct AtoiCase {
  std::string text;
  int32_t expected;
};

// Texts within the 32-bit range, where C's atoi is defined.
const AtoiCase kAtoiInRange[] = {
    {"", 0},
    {"abc", 0},
    {"-", 0},
    {"+", 0},
    {"--5", 0},
    {"+-5", 0},
    {"- 5", 0},
    {"42", 42},
    {"  42", 42},
    {" \t\n\v\f\r-7", -7},
    {"+5", 5},
    {"12abc", 12},
    {"1 2", 1},
    {"0x10", 0},
    {"007", 7},
    {"-0", 0},
    {"2147483647", kMax32},
    {"-2147483648", kMin32},
    {"0000000000000000000000123", 123},
    {std::string("5\0"
                 "6",
                 3),
     5},
    {std::string("\0"
                 "6",
                 2),
     0},
};

// The rows with an embedded NUL hand AtoiSaturated the whole string but atoi only the part before
// the NUL, so agreement means the reader stops there too.
TEST(AtoiSaturatedTest, MatchesAtoiWithinRange) {
  for (const AtoiCase& c : kAtoiInRange) {
    SCOPED_TRACE("text: \"" + c.text + "\"");
    EXPECT_EQ(c.expected, AtoiSaturated(c.text));
    EXPECT_EQ(std::atoi(c.text.c_str()), AtoiSaturated(c.text));
  }
}

// Checked against the table alone, since atoi is undefined out of range. 4294967296 is 2^32, which
// would wrap to 0 if its low 32 bits were kept.
TEST(AtoiSaturatedTest, SaturatesBeyondThirtyTwoBits) {
  const AtoiCase cases[] = {
      {"2147483648", kMax32},
      {"-2147483649", kMin32},
      {"4294967296", kMax32},
      {"  +99999999999999999999999xyz", kMax32},
      {"-99999999999999999999999", kMin32},
      {"-18446744073709551616", kMin32},
  };
  for (const AtoiCase& c : cases) {
    SCOPED_TRACE("text: \"" + c.text + "\"");
    EXPECT_EQ(c.expected, AtoiSaturated(c.text));
  }
}

struct ExtractCase {
  std::string text;
  bool ok;
  int32_t value;
};

// Text after the digits does no harm, so "0x1A" succeeds with 0, read up to the x. A missing digit
// or a value outside 32 bits fails.
const ExtractCase kExtractCases[] = {
    {"", false, 0},
    {" ", false, 0},
    {"abc", false, 0},
    {"-", false, 0},
    {"+", false, 0},
    {"- 5", false, 0},
    {"500", true, 500},
    {" 500", true, 500},
    {"\n\t500", true, 500},
    {"500abc", true, 500},
    {"+500", true, 500},
    {"-500", true, -500},
    {"0x1A", true, 0},
    {"00012", true, 12},
    {"-0", true, 0},
    {"2147483647", true, kMax32},
    {"-2147483648", true, kMin32},
    {"2147483648", false, 0},
    {"-2147483649", false, 0},
    {"99999999999999999999", false, 0},
};

TEST(ExtractInt32Test, ReadsLikeStreamExtraction) {
  for (const ExtractCase& c : kExtractCases) {
    SCOPED_TRACE("text: \"" + c.text + "\"");
    int32_t number = -12345;
    ASSERT_EQ(c.ok, ExtractInt32(c.text, &number));
    EXPECT_EQ(c.ok ? c.value : -12345, number);  // untouched on failure

    std::istringstream stream(c.text);
    int streamed = 0;
    stream >> streamed;
    EXPECT_EQ(c.ok, !stream.fail());
    // A failed extraction may still store a value in streamed, such as 0 or a limit, so the
    // numbers are compared only on success.
    if (c.ok) {
      EXPECT_EQ(streamed, number);
    }
  }
}

TEST(ScanDecimalTest, ReportsEndAndSaturatesMagnitude) {
  // The scan starts at the space, index 1, and passes over it; the digits sit at 2 and 3, so end
  // is 4, the index of the dot.
  const DecimalScan dotted = ScanDecimal("x 12.5", 1);
  EXPECT_TRUE(dotted.has_digits);
  EXPECT_FALSE(dotted.negative);
  EXPECT_EQ(12u, dotted.magnitude);
  EXPECT_EQ(4u, dotted.end);

  // The digits are ten times 2^64, which wrapping arithmetic would turn into 0. The sign is
  // reported apart from the magnitude.
  const DecimalScan huge = ScanDecimal("-184467440737095516160", 0);
  EXPECT_TRUE(huge.negative);
  EXPECT_EQ(std::numeric_limits<uint64_t>::max(), huge.magnitude);

  EXPECT_FALSE(ScanDecimal("12", 2).has_digits);
  EXPECT_FALSE(ScanDecimal(" +x", 0).has_digits);
}

TEST(FormatInt64Test, WritesLldDigits) {
  const struct {
    int64_t number;
    const char* text;
  } cases[] = {
      {0, "0"},
      {7000, "7000"},
      {-1, "-1"},
      {std::numeric_limits<int64_t>::max(), "9223372036854775807"},
      {std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
  };
  // The int64_t minimum has no positive counterpart in its type, so a formatter that simply
  // negated it would overflow.
  for (const auto& c : cases) {
    EXPECT_EQ(c.text, FormatInt64(c.number));
    std::ostringstream streamed;
    streamed << c.number;
    EXPECT_EQ(streamed.str(), FormatInt64(c.number));
  }
}

}  // namespace
