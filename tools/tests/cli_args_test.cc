/*
 * Runs the number parsers, the command line and the seconds converter against inputs that must
 * pass and inputs that must fail. The parser tables fill the output with a value outside the
 * allowed range first, which shows whether a refused text left it alone. The command line tests
 * share one fixture whose Parse builds a new CommandLine each time but stores results in the
 * fixture's members, so results of several calls in one test add up there.
 */
#include "tools/cli_args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct IntCase {
  const char* text;
  bool ok;
  int64_t value;
};

class ParseInt64Test : public ::testing::TestWithParam<IntCase> {};

TEST_P(ParseInt64Test, TakesOnlyWholeNumbersInRange) {
  // -777 lies outside the range -100 to 1000, so it can still be there afterwards only if nothing
  // was stored.
  int64_t value = -777;
  EXPECT_EQ(ParseInt64(GetParam().text, -100, 1000, &value), GetParam().ok);
  EXPECT_EQ(value, GetParam().ok ? GetParam().value : -777);
}

// Covers both ends of the range and the first value past each, then empty text, blanks on either
// side, trailing characters, and a number too large for 64 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseInt64Test,
    ::testing::Values(IntCase{"0", true, 0}, IntCase{"1000", true, 1000},
                      IntCase{"-100", true, -100}, IntCase{"+7", true, 7},
                      IntCase{"1001", false, 0}, IntCase{"-101", false, 0},
                      IntCase{"", false, 0}, IntCase{" 5", false, 0},
                      IntCase{"5 ", false, 0}, IntCase{"5x", false, 0},
                      IntCase{"1.5", false, 0}, IntCase{"0x10", false, 0},
                      IntCase{"99999999999999999999", false, 0}));

struct DoubleCase {
  const char* text;
  bool ok;
  double value;
};

class ParseDoubleTest : public ::testing::TestWithParam<DoubleCase> {};

TEST_P(ParseDoubleTest, TakesOnlyFiniteNumbersInRange) {
  // -1 is below the range 0 to 10, so no accepted case can produce it.
  double value = -1;
  EXPECT_EQ(ParseDouble(GetParam().text, 0, 10, &value), GetParam().ok);
  EXPECT_EQ(value, GetParam().ok ? GetParam().value : -1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseDoubleTest,
    ::testing::Values(DoubleCase{"0", true, 0}, DoubleCase{"0.5", true, 0.5},
                      DoubleCase{"1e1", true, 10}, DoubleCase{"10.5", false, 0},
                      DoubleCase{"-1", false, 0}, DoubleCase{"nan", false, 0},
                      DoubleCase{"inf", false, 0}, DoubleCase{"", false, 0},
                      DoubleCase{"2s", false, 0}, DoubleCase{" 2", false, 0}));

class CommandLineTest : public ::testing::Test {
 protected:
  ParseOutcome Parse(const std::vector<std::string>& args) {
    CommandLine line("prog", "A program.");
    line.AddWholeNumber("--port", "PORT", "a port", 0, 65535, &port_);
    // The callbacks of --name and --other append to the same list, which makes the order across
    // the two options visible.
    line.Add(
        "--name", "NAME", "a name",
        [this](const std::string& v, std::string*) {
          applied_.push_back("name:" + v);
          return true;
        },
        true);
    line.Add(
        "--other", "X", "another",
        [this](const std::string& v, std::string*) {
          applied_.push_back("other:" + v);
          return true;
        },
        true);
    line.AddFlag("--flag", "a flag", &flag_);
    // Taken before parsing, so the help text is there whatever the outcome of Parse.
    help_ = line.Help();
    return line.Parse(args, &error_);
  }

  int32_t port_ = -1;
  std::vector<std::string> applied_;
  bool flag_ = false;
  std::string error_;
  std::string help_;
};

TEST_F(CommandLineTest, AppliesValuesInCommandLineOrderAcrossOptions) {
  // Only the first equals sign splits an argument, so "--name=b=c" yields "b=c"; an empty argument
  // after --name counts as its value. Repeating --name is accepted here, while a second --port is
  // an error in the bad cases.
  ASSERT_EQ(Parse({"--name", "a", "--port=80", "--other", "x", "--flag",
                   "--name=b=c", "--name", ""}),
            ParseOutcome::kRun)
      << error_;
  EXPECT_EQ(port_, 80);
  EXPECT_TRUE(flag_);
  EXPECT_EQ(applied_, (std::vector<std::string>{"name:a", "other:x", "name:b=c",
                                                "name:"}));
}

TEST_F(CommandLineTest, HelpWinsAndListsEveryOptionWithItsValue) {
  EXPECT_EQ(Parse({"--port", "80", "-h"}), ParseOutcome::kHelp);
  // The unknown option after --help must not turn the outcome into an error.
  EXPECT_EQ(Parse({"--help", "--bogus"}), ParseOutcome::kHelp);
  for (const char* listed :
       {"--port PORT", "--name NAME", "--flag", "a port", "--help"}) {
    EXPECT_NE(help_.find(listed), std::string::npos) << listed << help_;
  }
}

struct BadCase {
  std::vector<std::string> args;
  const char* message;
};

// The base fixture takes no parameter, so the parameter interface is mixed in beside it.
class CommandLineBadTest : public CommandLineTest,
                           public ::testing::WithParamInterface<BadCase> {};

TEST_P(CommandLineBadTest, NamesTheProblem) {
  EXPECT_EQ(Parse(GetParam().args), ParseOutcome::kError);
  // A substring is enough, so a case may give just the option's name or a longer piece of the
  // message.
  EXPECT_NE(error_.find(GetParam().message), std::string::npos) << error_;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineBadTest,
    ::testing::Values(BadCase{{"--bogus"}, "--bogus"},
                      BadCase{{"port"}, "port"}, BadCase{{"--port"}, "--port"},
                      BadCase{{"--port", "1", "--port", "2"}, "--port"},
                      BadCase{
                          {"--port", "70000"},
                          "--port: expects a whole number from 0 to 65535, not "
                          "\"70000\""},
                      BadCase{{"--port=x"}, "not \"x\""}));

TEST(StoreSecondsAsMsTest, RoundsToWholeMillisecondsWithinBounds) {
  int64_t ms = -1;
  std::string error;
  CommandLine::Apply apply = StoreSecondsAsMs(0, 10, &ms);
  EXPECT_TRUE(apply("2.5", &error));
  EXPECT_EQ(ms, 2500);
  // 0.0004 s is 0.4 ms, which rounds to 0 and is still accepted.
  EXPECT_TRUE(apply("0.0004", &error));
  EXPECT_EQ(ms, 0);
  EXPECT_FALSE(apply("11", &error));
  EXPECT_EQ(error, "expects seconds from 0 to 10, not \"11\"");
}

}  // namespace
