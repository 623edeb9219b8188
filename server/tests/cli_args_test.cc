/*
 * Checks the command-line helpers from the number parsers up to the option table. Tables of texts
 * drive the parsers, a fixture with a small table of its own drives ParseOptions, and the last
 * test searches the generated help text. The fixture's setters write into its members, so a test
 * parses first and then reads port_, names_, flag_ or error_. gtest builds a new fixture for each
 * test, so nothing parsed in one is seen by the next.
 */
#include "server/cli_args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct IntCase {
  const char* text;
  bool ok;
  // Compared only when ok is true; the refused cases put 0 here as filler.
  int64_t value;
};

class ParseInt64Test : public ::testing::TestWithParam<IntCase> {};

TEST_P(ParseInt64Test, TakesOnlyWholeNumbersInRange) {
  // Lies outside the accepted range of -100 to 1000, so finding it after a refusal proves that the
  // output was left untouched.
  int64_t value = -777;
  EXPECT_EQ(ParseInt64(GetParam().text, -100, 1000, &value), GetParam().ok);
  EXPECT_EQ(value, GetParam().ok ? GetParam().value : -777);
}

// Both bounds are taken and their outer neighbours refused: 1000 against 1001, -100 against -101.
// The last text has twenty digits and exceeds the int64_t maximum of about 9.2e18, so it must fail
// instead of wrapping round.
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
  double value = -1;
  EXPECT_EQ(ParseDouble(GetParam().text, 0, 10, &value), GetParam().ok);
  // Exact comparison works here because 0, 0.5, 10 and -1 have exact binary forms; a case such as
  // 0.1 would depend on rounding.
  EXPECT_EQ(value, GetParam().ok ? GetParam().value : -1);
}

// "nan" compares false with both bounds, so a plain below-or-above check would let it through.
// "1e1" takes the exponent form and lands exactly on the upper bound.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseDoubleTest,
    ::testing::Values(DoubleCase{"0", true, 0}, DoubleCase{"0.5", true, 0.5},
                      DoubleCase{"1e1", true, 10}, DoubleCase{"10.5", false, 0},
                      DoubleCase{"-1", false, 0}, DoubleCase{"nan", false, 0},
                      DoubleCase{"inf", false, 0}, DoubleCase{"", false, 0},
                      DoubleCase{"2s", false, 0}, DoubleCase{" 2", false, 0}));

class ParseOptionsTest : public ::testing::Test {
 protected:
  // The setters point into this fixture, so the table must not outlive it. A null value name marks
  // an option that takes no value.
  std::vector<CliOption> Table() {
    return {{"--port", "PORT", "a port", StoreInt(0, 65535, &port_)},
            {"--name", "NAME", "a name",
             [this](const std::string& v, std::string*) {
               // Appends instead of overwriting, so a repeated option shows both its values and
               // their order.
               names_.push_back(v);
               return true;
             }},
            {"--flag", nullptr, "a flag", StoreTrue(&flag_)}};
  }

  // Nothing is reset here: a second Parse in the same test starts from the values the first one
  // left.
  ParseOutcome Parse(const std::vector<std::string>& args) {
    return ParseOptions(args, Table(), &error_);
  }

  int32_t port_ = -1;
  std::vector<std::string> names_;
  bool flag_ = false;
  std::string error_;
};

TEST_F(ParseOptionsTest, AppliesValuesInBothFormsInOrder) {
  // "--name=a=b" is split at the first equals sign only, which gives "a=b". The final empty
  // argument is a value for --name, not a missing one.
  ASSERT_EQ(Parse({"--port", "80", "--name=a=b", "--flag", "--name", ""}),
            ParseOutcome::kRun)
      << error_;
  EXPECT_EQ(port_, 80);
  EXPECT_TRUE(flag_);
  EXPECT_EQ(names_, (std::vector<std::string>{"a=b", ""}));
}

TEST_F(ParseOptionsTest, HelpWinsWhereverItStands) {
  EXPECT_EQ(Parse({"--port", "80", "-h"}), ParseOutcome::kHelp);
  // The unknown argument after --help would give kError on its own, yet help still wins.
  EXPECT_EQ(Parse({"--help", "--bogus"}), ParseOutcome::kHelp);
}

struct BadCase {
  std::vector<std::string> args;
  const char* message;
};

// ParseOptionsTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class ParseOptionsBadTest : public ParseOptionsTest,
                            public ::testing::WithParamInterface<BadCase> {};

TEST_P(ParseOptionsBadTest, NamesTheProblem) {
  EXPECT_EQ(Parse(GetParam().args), ParseOutcome::kError);
  EXPECT_NE(error_.find(GetParam().message), std::string::npos) << error_;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseOptionsBadTest,
    ::testing::Values(BadCase{{"--bogus"}, "unknown argument \"--bogus\""},
                      BadCase{{"port"}, "unknown argument \"port\""},
                      BadCase{{"--port"}, "--port needs a value: --port PORT"},
                      BadCase{{"--flag=1"}, "--flag takes no value"},
                      BadCase{
                          {"--port", "70000"},
                          "--port: expects a whole number from 0 to 65535, not "
                          "\"70000\""},
                      BadCase{{"--port=x"}, "not \"x\""}));

TEST(FormatOptionHelpTest, ListsEveryOptionWithItsValueAndHelp) {
  bool flag = false;
  int32_t port = 0;
  std::string help =
      FormatOptionHelp({{"--port", "PORT", "the port", StoreInt(0, 1, &port)},
                        {"--flag", nullptr, "a flag", StoreTrue(&flag)}});
  // The two leading spaces pin the indentation, and the newline in the next search pins that the
  // help text ends its line.
  EXPECT_NE(help.find("  --port PORT"), std::string::npos) << help;
  EXPECT_NE(help.find("the port\n"), std::string::npos) << help;
  EXPECT_NE(help.find("  --flag "), std::string::npos) << help;
  EXPECT_NE(help.find("a flag\n"), std::string::npos) << help;
}

}  // namespace
