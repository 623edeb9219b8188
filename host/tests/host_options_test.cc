#include "host/host_options.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Settings = std::vector<std::pair<std::string, std::string>>;

// An empty argument list is a valid command line here only because a default library is passed in;
// with an empty default the same list is refused, as the first refused row shows.
TEST(HostOptionsTest, DefaultsUseTheBuiltLibraryAndRunUntilStopped) {
  HostOptions options;
  std::string error;
  // ASSERT rather than EXPECT, since the fields below say nothing about the defaults if the parse
  // failed.
  ASSERT_EQ(ParseHostArgs({}, "/built/libvedurimds.so", &options, &error),
            ParseOutcome::kRun)
      << error;
  EXPECT_EQ(options.library, "/built/libvedurimds.so");
  EXPECT_EQ(options.model_id, 1);
  EXPECT_TRUE(options.settings.empty());
  EXPECT_TRUE(options.channels.empty());
  EXPECT_FALSE(options.describe);
  EXPECT_FALSE(options.json);
  // Passing --duration 0 gives this same value, so 0 stands for no time limit however it got
  // there.
  EXPECT_EQ(options.duration_ms, 0);
  // Unlike the duration, 0 here can only mean that no count was given, because --count 0 is
  // refused.
  EXPECT_EQ(options.count, 0);
  EXPECT_FALSE(options.once);
  EXPECT_FALSE(options.stats);
}

// The label becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
struct GoodCase {
  const char* label;
  std::vector<std::string> args;
  // Gets the whole of the options, so one row can check several fields, or the order of the
  // settings.
  std::function<bool(const HostOptions&)> holds;
};

class HostOptionsGoodTest : public ::testing::TestWithParam<GoodCase> {};

// The default library lets a row leave out --library; the row that gives it shows that the option
// wins over the default.
TEST_P(HostOptionsGoodTest, StoresWhatWasAsked) {
  HostOptions options;
  std::string error;
  ASSERT_EQ(ParseHostArgs(GetParam().args, "/default.so", &options, &error),
            ParseOutcome::kRun)
      << error;
  EXPECT_TRUE(GetParam().holds(options));
}

using O = const HostOptions&;

// Rows mix both spellings of an option, "--server X" and "--server=X". In the last row 2.5 seconds
// become 2500 milliseconds, so fractions have to survive the conversion.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostOptionsGoodTest,
    ::testing::Values(
        GoodCase{"library",
                 {"--library", "/x/lib.so"},
                 [](O o) { return o.library == "/x/lib.so"; }},
        GoodCase{"server_v4",
                 {"--server", "127.0.0.1:7000"},
                 [](O o) {
                   // --server has no field of its own: it turns into two ordinary model settings,
                   // host first and port second. Comparing the whole vector also shows that
                   // nothing else was added.
                   return o.settings ==
                          Settings{{"ModelLPRServerIP", "127.0.0.1"},
                                   {"ModelLPRServerPort", "7000"}};
                 }},
        GoodCase{"server_name",
                 {"--server=lpr.local:65535"},
                 [](O o) {
                   // A host name is kept as text, and 65535 is the highest port accepted.
                   return o.settings ==
                          Settings{{"ModelLPRServerIP", "lpr.local"},
                                   {"ModelLPRServerPort", "65535"}};
                 }},
        GoodCase{"server_bracketed_v4",
                 {"--server", "[127.0.0.2]:8000"},
                 [](O o) {
                   return o.settings.size() == 2 &&
                          o.settings[0].second == "127.0.0.2" &&
                          o.settings[1].second == "8000";
                 }},
        GoodCase{"set_in_order",
                 {"--set", "A=1", "--server", "h:2", "--set", "B=x=y", "--set",
                  "C="},
                 [](O o) {
                   // Settings keep their command-line order, with the --server pair placed where
                   // that option stood. A value starts after the first equals sign, so "B=x=y"
                   // gives B the value "x=y", and "C=" gives C an empty value.
                   return o.settings == Settings{{"A", "1"},
                                                 {"ModelLPRServerIP", "h"},
                                                 {"ModelLPRServerPort", "2"},
                                                 {"B", "x=y"},
                                                 {"C", ""}};
                 }},
        GoodCase{"channels",
                 {"--channel", "101=3", "--channel", "-5=0", "--channel",
                  "9223372036854775807=abc"},
                 [](O o) {
                   // Channel ids are signed 64-bit numbers, so negative ones and INT64_MAX pass.
                   // The global id stays text: the parser takes "abc" and leaves judging it to the
                   // model.
                   return o.channels.size() == 3 && o.channels[0].id == 101 &&
                          o.channels[0].global_id == "3" &&
                          o.channels[1].id == -5 &&
                          o.channels[2].id == INT64_MAX &&
                          o.channels[2].global_id == "abc";
                 }},
        GoodCase{"model_id",
                 {"--model-id", "-42"},
                 [](O o) { return o.model_id == -42; }},
        GoodCase{"describe_json",
                 {"--describe", "--json"},
                 [](O o) { return o.describe && o.json; }},
        GoodCase{"once_stats",
                 {"--once", "--stats"},
                 [](O o) { return o.once && o.stats; }},
        GoodCase{"duration_zero_is_no_limit",
                 {"--duration", "0"},
                 [](O o) { return o.duration_ms == 0; }},
        GoodCase{"duration_count",
                 {"--duration", "2.5", "--count", "7"},
                 [](O o) { return o.duration_ms == 2500 && o.count == 7; }}),
    [](const ::testing::TestParamInfo<GoodCase>& p) {
      return std::string(p.param.label);
    });

// Rows have no label, so the tests are named by index, and inserting a row renames those after it.
struct BadCase {
  std::vector<std::string> args;
  // Set per row because the missing-library case needs it empty.
  const char* default_library;
  const char* message;
};

class HostOptionsBadTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(HostOptionsBadTest, IsRefusedWithAReason) {
  HostOptions options;
  std::string error;
  // EXPECT, so that the error text is still compared when the outcome is wrong.
  EXPECT_EQ(ParseHostArgs(GetParam().args, GetParam().default_library, &options,
                          &error),
            ParseOutcome::kError);
  // A fragment is enough, which lets a row pin either the full wording or just the option's name.
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostOptionsBadTest,
    ::testing::Values(
        BadCase{{}, "", "no plug-in library: give --library PATH"},
        BadCase{{"--library", ""}, "/d.so", "--library: expects a path"},
        BadCase{{"--library"}, "/d.so", "--library"},
        BadCase{{"--server", "127.0.0.1"}, "/d.so", "expects HOST:PORT"},
        BadCase{{"--server", ":7000"}, "/d.so", "expects HOST:PORT"},
        BadCase{{"--server", "h:0"}, "/d.so", "port from 1 to 65535"},
        BadCase{{"--server", "h:65536"}, "/d.so", "port from 1 to 65535"},
        BadCase{{"--server", "h:70x"}, "/d.so", "port from 1 to 65535"},
        BadCase{{"--server", "[]:7000"}, "/d.so", "port from 1 to 65535"},
        BadCase{{"--server", "[::1]:7380"},
                "/d.so",
                "--server: \"[::1]:7380\" names an IPv6 address, but the "
                "plug-in connects over IPv4 only"},
        BadCase{{"--server", "fe80::1:7000"},
                "/d.so",
                "--server: expects HOST:PORT with one colon, such as "
                "127.0.0.1:7000, not \"fe80::1:7000\""},
        BadCase{{"--server", "lpr:7000:1"},
                "/d.so",
                "expects HOST:PORT with one colon, such as 127.0.0.1:7000, "
                "not \"lpr:7000:1\""},
        BadCase{{"--set", "ModelLPRServerIP=::1"}, "/d.so", "IPv4 only"},
        BadCase{{"--set", "ModelLPRServerIP=127.0.0.1:7000"},
                "/d.so",
                "--set: \"127.0.0.1:7000\" looks like HOST:PORT, but "
                "ModelLPRServerIP holds the host alone; use --server "
                "127.0.0.1:7000 to set the host and the port"},
        BadCase{{"--set", "VedUriEditGlobalID=5"},
                "/d.so",
                "--set: VedUriEditGlobalID is a channel setting, not a model "
                "setting; use --channel ID=GLOBALID to add channel ID with "
                "VedUriEditGlobalID=GLOBALID"},
        BadCase{{"--set", "novalue"}, "/d.so", "expects NAME=VALUE"},
        BadCase{{"--set", "=1"}, "/d.so", "expects NAME=VALUE"},
        BadCase{{"--channel", "101"}, "/d.so", "expects ID=GLOBALID"},
        BadCase{{"--channel", "x=1"}, "/d.so", "64-bit channel id"},
        BadCase{{"--channel", "-1=1"}, "/d.so", "other than -1"},
        BadCase{{"--channel", "99999999999999999999=1"},
                "/d.so",
                "64-bit channel id"},
        BadCase{{"--channel", "7=1", "--channel", "7=2"},
                "/d.so",
                "channel id 7 is given twice"},
        BadCase{{"--model-id", "one"}, "/d.so", "--model-id: expects"},
        BadCase{{"--duration", "-1"}, "/d.so", "--duration: expects seconds"},
        BadCase{{"--duration", "soon"}, "/d.so", "--duration: expects"},
        BadCase{{"--count", "0"}, "/d.so", "--count: expects a whole number"},
        BadCase{{"--count", "1", "--count", "2"}, "/d.so", "--count"},
        BadCase{{"--verbose"}, "/d.so", "not expected: --verbose"},
        BadCase{{"extra"}, "/d.so", "not expected: extra"}));

// Help wins although another option comes before it and the default library is empty, which would
// otherwise be refused.
TEST(HostOptionsTest, HelpIsRecognisedAndNamesTheDefaultLibrary) {
  HostOptions options;
  std::string error;
  EXPECT_EQ(ParseHostArgs({"--count", "1", "--help"}, "", &options, &error),
            ParseOutcome::kHelp);
  std::string help = HostHelpText("/built/libvedurimds.so");
  for (const char* option :
       {"--library PATH", "--server HOST:PORT", "--set NAME=VALUE",
        "--channel ID=GLOBALID", "--model-id ID", "--describe",
        "--duration SECONDS", "--count N", "--once", "--stats", "--json",
        "--help"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
  EXPECT_NE(help.find("Default library: /built/libvedurimds.so"),
            std::string::npos);
  EXPECT_NE(HostHelpText("").find("--library is needed"), std::string::npos);
}

}  // namespace
