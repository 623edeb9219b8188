/*
 * Runs FillInserts over a table of texts, each with a subject and the exact result expected.
 */
#include "tools/system_message.h"

#include <gtest/gtest.h>

namespace {

struct InsertCase {
  const char* text;
  const char* subject;
  const char* filled;
};

class FillInsertsTest : public ::testing::TestWithParam<InsertCase> {};

TEST_P(FillInsertsTest, NoInsertIsLeftIn) {
  EXPECT_EQ(FillInserts(GetParam().text, GetParam().subject),
            GetParam().filled);
}

// In the fourth case %12!d! goes as one piece, both digits and the format. In the fifth no % has a
// digit from 1 to 9 after it, so the text comes back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, FillInsertsTest,
    ::testing::Values(
        InsertCase{"Bad EXE format for %1.", "x.dll",
                   "Bad EXE format for x.dll."},
        InsertCase{"Bad EXE format for %1.", "", "Bad EXE format for."},
        InsertCase{"%1 is not a valid Win32 application.", "C:\\a\\x.dll",
                   "C:\\a\\x.dll is not a valid Win32 application."},
        InsertCase{"%1 and %2 and %12!d! end", "f", "f and f and f end"},
        InsertCase{"100%% sure, 50% off, ends in %", "f",
                   "100%% sure, 50% off, ends in %"},
        InsertCase{"Module not found.", "x.dll", "Module not found."}));

}  // namespace
