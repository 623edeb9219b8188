/*
 * Runs the command line parser on argument lists and compares the outcome, the stored options and
 * the error text. Accepted and refused lists are tables: a good case carries a predicate over the
 * parsed options, a bad case a fragment that the error must contain. Each test parses into fresh
 * options, so a case sees the defaults plus its own arguments. The help text is checked against a
 * list of options kept by hand, which has to grow with the parser.
 */
#include "server/server_args.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// An empty argument list must succeed and leave a setup that runs: the feed is on for channel 1,
// and max_messages is 0, which the feeder takes as no limit.
TEST(ServerArgsTest, DefaultsServeOnePlatePerSecondOnPort7000) {
  ServerProgramOptions options;
  std::string error;
  ASSERT_EQ(ParseServerArgs({}, &options, &error), ParseOutcome::kRun);
  EXPECT_EQ(options.server.address, "127.0.0.1");
  EXPECT_EQ(options.server.port, 7000);
  EXPECT_TRUE(options.server.no_delay);
  EXPECT_TRUE(options.server.feed.enabled);
  EXPECT_EQ(options.server.feed.channels, std::vector<int32_t>{1});
  EXPECT_EQ(options.server.feed.messages_per_second, 1.0);
  EXPECT_EQ(options.server.feed.keepalive_interval_ms, 5000);
  EXPECT_EQ(options.server.feed.max_messages, 0);
  EXPECT_EQ(options.server.shape.delay_ms, 20);
  EXPECT_FALSE(options.quiet);
}

// The label becomes part of the test name, so it must be unique and made of letters, digits and
// underscores.
struct GoodCase {
  const char* label;
  std::vector<std::string> args;
  // Looks at the fields the arguments bear on, so a change to an unrelated default does not break
  // the case.
  std::function<bool(const ServerProgramOptions&)> holds;
};

class ServerArgsGoodTest : public ::testing::TestWithParam<GoodCase> {};

TEST_P(ServerArgsGoodTest, StoresTheValue) {
  ServerProgramOptions options;
  std::string error;
  ASSERT_EQ(ParseServerArgs(GetParam().args, &options, &error),
            ParseOutcome::kRun)
      << error;
  EXPECT_TRUE(GetParam().holds(options));
}

using O = const ServerProgramOptions&;

// Values are accepted as a separate argument or after an equals sign, as in --port=0. Flags such
// as --nagle stand alone, and that one turns no_delay off. The seed case uses 4294967295, the
// largest unsigned 32-bit value.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServerArgsGoodTest,
    ::testing::Values(
        GoodCase{"address",
                 {"--address", "127.0.0.2"},
                 [](O o) { return o.server.address == "127.0.0.2"; }},
        GoodCase{
            "port_zero", {"--port=0"}, [](O o) { return o.server.port == 0; }},
        GoodCase{
            "channels",
            {"--channels", "3,-1,12"},
            [](O o) {
              return o.server.feed.channels == std::vector<int32_t>{3, -1, 12};
            }},
        GoodCase{"rate",
                 {"--rate", "0.5"},
                 [](O o) { return o.server.feed.messages_per_second == 0.5; }},
        GoodCase{
            "keepalive",
            {"--keepalive-ms", "250"},
            [](O o) { return o.server.feed.keepalive_interval_ms == 250; }},
        GoodCase{"replay",
                 {"--replay", "f.txt", "--replay-raw"},
                 [](O o) {
                   return o.server.feed.replay_path == "f.txt" &&
                          o.server.feed.replay_raw;
                 }},
        GoodCase{"count_duration",
                 {"--count", "10", "--duration", "1.5"},
                 [](O o) {
                   // Seconds on the command line become milliseconds in the options: 1.5 gives
                   // 1500.
                   return o.server.feed.max_messages == 10 &&
                          o.server.feed.duration_ms == 1500;
                 }},
        GoodCase{"split",
                 {"--split", "7", "--delay-ms", "0"},
                 [](O o) {
                   // A number sets the offset and must leave random splitting off, as the two
                   // forms of --split exclude each other.
                   return o.server.shape.split_offset == 7 &&
                          !o.server.shape.split_random &&
                          o.server.shape.delay_ms == 0;
                 }},
        GoodCase{"split_random",
                 {"--split", "random"},
                 [](O o) { return o.server.shape.split_random; }},
        GoodCase{"drip",
                 {"--drip", "1"},
                 [](O o) { return o.server.shape.drip_bytes == 1; }},
        GoodCase{"garbage_nagle",
                 {"--garbage", "--nagle"},
                 [](O o) {
                   return o.server.feed.insert_garbage && !o.server.no_delay;
                 }},
        GoodCase{"drop_reset_refuse",
                 {"--drop-after", "5", "--reset", "--refuse-ms", "15000"},
                 [](O o) {
                   return o.server.feed.drop_after == 5 &&
                          o.server.feed.reset_on_drop &&
                          o.server.feed.refuse_ms == 15000;
                 }},
        GoodCase{"silent",
                 {"--silent"},
                 [](O o) {
                   // The feed stays enabled with both timers at zero, so the feeder still runs but
                   // sends neither plates nor keep-alives.
                   return o.server.feed.enabled &&
                          o.server.feed.messages_per_second == 0 &&
                          o.server.feed.keepalive_interval_ms == 0;
                 }},
        GoodCase{
            "seed_quiet",
            {"--seed", "4294967295", "--quiet"},
            [](O o) { return o.server.feed.seed == 4294967295u && o.quiet; }}),
    [](const ::testing::TestParamInfo<GoodCase>& p) {
      return std::string(p.param.label);
    });

// These cases have no label, so GoogleTest numbers them, and the printed error helps to tell which
// one failed.
struct BadCase {
  std::vector<std::string> args;
  const char* message;
};

class ServerArgsBadTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(ServerArgsBadTest, IsRefusedWithAReason) {
  ServerProgramOptions options;
  std::string error;
  EXPECT_EQ(ParseServerArgs(GetParam().args, &options, &error),
            ParseOutcome::kError);
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

// Several numbers sit just outside a range: 65536 is one above the highest port, 1001 one above
// the highest rate, and 0 one below the smallest split. 99999999999 does not fit the 32-bit
// channel type. Other cases are about combinations: --replay-raw needs a file, and a fixed and a
// random split cannot be joined.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServerArgsBadTest,
    ::testing::Values(
        BadCase{{"--port", "65536"}, "--port: expects a whole number"},
        BadCase{{"--port", "-1"}, "--port: expects a whole number"},
        BadCase{{"--channels", "1,,2"}, "\"\" is not one"},
        BadCase{{"--channels", "a"}, "\"a\" is not one"},
        BadCase{{"--channels", "99999999999"}, "is not one"},
        BadCase{{"--rate", "fast"}, "--rate: expects a number from 0 to 1000"},
        BadCase{{"--rate", "1001"}, "--rate: expects a number"},
        BadCase{{"--duration", "-2"}, "--duration: expects seconds"},
        BadCase{{"--split", "0"}, "--split: expects a whole number from 1"},
        BadCase{{"--split", "sometimes"}, "--split:"},
        BadCase{{"--drip", "0"}, "--drip:"},
        BadCase{{"--replay-raw"}, "--replay-raw needs --replay FILE"},
        BadCase{{"--replay", ""}, "--replay: expects a file name"},
        BadCase{{"--split", "3", "--split", "random"}, "not both"},
        // The plug-in cannot reach an IPv6 server.
        BadCase{{"--address", "::1"}, "--address: expects an IPv4 loopback"},
        BadCase{{"--address", "[::1]"}, "IPv4 only"},
        BadCase{{"--count"}, "--count"},
        BadCase{{"--listen", "x"}, "not expected: x --listen"}));

TEST(ServerArgsTest, HelpIsRecognisedAndListsEveryOption) {
  ServerProgramOptions options;
  std::string error;
  EXPECT_EQ(ParseServerArgs({"--help"}, &options, &error), ParseOutcome::kHelp);
  std::string help = ServerHelpText();
  for (const char* option :
       {"--address",      "--port",   "--channels",   "--rate",
        "--keepalive-ms", "--replay", "--replay-raw", "--count",
        "--duration",     "--split",  "--drip",       "--delay-ms",
        "--garbage",      "--nagle",  "--drop-after", "--reset",
        "--refuse-ms",    "--silent", "--seed",       "--quiet",
        "--help"}) {
    // The space after the name keeps a longer option from standing in for a shorter one:
    // --replay-raw does not satisfy the search for --replay.
    EXPECT_NE(help.find(std::string(option) + " "), std::string::npos)
        << option;
  }
  EXPECT_EQ(help.find("::1"), std::string::npos) << "offers what the plug-in "
                                                    "cannot reach";
}

}  // namespace
