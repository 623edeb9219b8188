// The mds_host program run against the fake plug-in library.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "server/substitute_server.h"
#include "tools/child_process.h"

namespace {

constexpr int32_t kDeadlineMs = 10000;

// Runs the program to its end and returns what Finish gives, which the tests compare with the exit
// status. The caller keeps the child, so its output can be read afterwards. The check on Start is
// an EXPECT because ASSERT macros need a function that returns void.
int RunHost(const std::vector<std::string>& args, ChildProcess* child,
            const std::vector<std::string>& env = {}) {
  EXPECT_TRUE(child->Start(MDS_HOST_PATH, args, env));
  return child->Finish(kDeadlineMs);
}

// Puts the fake library in front and keeps the order of the other arguments. Tests that name a
// different library call RunHost without it.
std::vector<std::string> WithFake(std::vector<std::string> args) {
  args.insert(args.begin(), {"--library", FAKE_PLUGIN_PATH});
  return args;
}

// The pattern has to match a whole line, so a partial one needs ".*" at its ends. With no lines
// the answer is false, so a check that something is absent needs another check that there was
// output.
bool HasLineMatching(const std::vector<std::string>& lines,
                     const std::string& pattern) {
  std::regex wanted(pattern);
  for (const std::string& line : lines) {
    if (std::regex_match(line, wanted)) return true;
  }
  return false;
}

// Of the fake's five messages, two carry channel number 3 and one carries 4, so these two channels
// receive exactly the three that --count asks for. The two for channel number 5 match neither.
TEST(MdsHostProgramTest, PrintsMessagesAndCodesAsJsonLines) {
  ChildProcess child;
  ASSERT_EQ(
      RunHost(WithFake({"--json", "--channel", "101=3", "--channel", "102=4",
                        "--count", "3", "--server", "127.0.0.1:7100"}),
              &child),
      0)
      << child.err();
  std::vector<std::string> lines = child.OutLines();
  for (const std::string& line : lines) {
    EXPECT_TRUE(std::regex_match(
        line, std::regex("\\{\"time\":\"[0-9T:.Z-]+\",\"event\":\".*\\}")))
        << line;
  }
  const std::string t = "\\{\"time\":\"[^\"]+\",";
  // The port is written as a JSON number and the host as a string; model_id is the default 1,
  // since no --model-id is given.
  EXPECT_TRUE(HasLineMatching(
      lines,
      t + "\"event\":\"configured\",.*\"model_id\":1,\"ModelLPRServerIP\":"
          "\"127.0.0.1\",\"ModelLPRServerPort\":7100,"
          "\"channels\":\\[\"101=3\",\"102=4\"\\]\\}"));
  EXPECT_TRUE(HasLineMatching(lines, t + "\"event\":\"notify\",\"code\":3601,"
                                         ".*"));
  // The 100 bytes are the length of the whole message text, tags included, not of the plate.
  EXPECT_TRUE(HasLineMatching(
      lines, t + "\"event\":\"message\",\"channel_id\":101,\"bytes\":100,"
                 "\"channel\":\"3\",\"post_id\":\"P-000001\",\"plate\":"
                 "\"AB123CD\",\"text\":\"<OMSG><Event>Plate</Event>.*"));
  EXPECT_TRUE(
      HasLineMatching(lines, t + "\"event\":\"message\",\"channel_id\":102,.*"
                                 "\"post_id\":\"P-000002\".*"));
  // This plate is four characters: a quote, q, a backslash and a quote. JSON escapes three of
  // them, and the regex and the C++ literal each double the backslashes again, so one backslash in
  // the output is four here.
  EXPECT_TRUE(HasLineMatching(
      lines, t + "\"event\":\"message\",\"channel_id\":101,.*\"plate\":"
                 "\"\\\\\"q\\\\\\\\\\\\\"\".*"));
  EXPECT_TRUE(HasLineMatching(lines, t + "\"event\":\"stopping\",\"reason\":"
                                         "\"count\"\\}"));
  ASSERT_FALSE(lines.empty());
  // The summary has to be the last line. Channel 101 got P-000001 and P-000003, channel 102 got
  // P-000002, and nothing arrived once the count was reached, hence after_count 0.
  EXPECT_TRUE(std::regex_match(
      lines.back(),
      std::regex(t + "\"event\":\"summary\",\"messages\":3,"
                     "\"deliveries\":3,\"per_channel\":"
                     "\\{\"101\":2,\"102\":1\\},\"codes\":\\{\"3600\":1,"
                     "\"3601\":1\\},\"after_count\":0\\}")))
      << lines.back();
}

// Channel 101 matches two messages but the count is 1: the first is counted as a message, the
// second only shows up as after_count=1.
TEST(MdsHostProgramTest, PlainLinesAndACountThatCutsDelivery) {
  ChildProcess child;
  ASSERT_EQ(RunHost(WithFake({"--channel", "101=3", "--count", "1"}), &child),
            0)
      << child.err();
  std::vector<std::string> lines = child.OutLines();
  // Plain lines also give the channel id in hexadecimal: 101 is 0x65.
  EXPECT_TRUE(HasLineMatching(
      lines,
      "\\S+ message channel_id=101 \\(0x65\\) bytes=100 channel=3 "
      "post_id=P-000001 plate=AB123CD"));
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(std::regex_match(
      lines.back(), std::regex("\\S+ summary messages=1 deliveries=1 "
                               "per_channel=101:1 codes=3600:1,3601:1 "
                               "after_count=1")))
      << lines.back();
}

// No message carries channel number 9 and no limit is given, so the program stays up with nothing
// received until the signal comes.
TEST(MdsHostProgramTest, StopsCleanlyOnSigterm) {
  ChildProcess child;
  // Start is called directly, as RunHost would wait for an exit that only the signal brings about.
  ASSERT_TRUE(child.Start(MDS_HOST_PATH, WithFake({"--channel", "1=9"})));
  // Waiting for the started line keeps the signal from reaching a process that is still setting
  // itself up.
  ASSERT_TRUE(child.WaitForOutput(" started", kDeadlineMs)) << child.err();
  child.Signal(SIGTERM);
  EXPECT_EQ(child.Finish(kDeadlineMs), 0) << child.err();
  std::vector<std::string> lines = child.OutLines();
  EXPECT_TRUE(HasLineMatching(lines, "\\S+ stopping reason=signal"));
  EXPECT_TRUE(HasLineMatching(lines, "\\S+ notify code=3600 .*"));
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(
      std::regex_match(lines.back(), std::regex("\\S+ summary messages=0 .*")));
}

// The duration takes fractions of a second, which keeps this run short; reaching it counts as
// success, with status 0.
TEST(MdsHostProgramTest, StopsAfterItsDuration) {
  ChildProcess child;
  EXPECT_EQ(RunHost(WithFake({"--duration", "0.2"}), &child), 0) << child.err();
  EXPECT_TRUE(
      HasLineMatching(child.OutLines(), "\\S+ stopping reason=duration"));
}

TEST(MdsHostProgramTest, DescribesTheModelAndExits) {
  ChildProcess child;
  ASSERT_EQ(RunHost(WithFake({"--describe"}), &child), 0) << child.err();
  std::vector<std::string> lines = child.OutLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(
      std::regex_match(lines[0], std::regex("\\S+ identity id=ID_FAKE .*")));
  EXPECT_TRUE(HasLineMatching(
      lines, "\\S+ property scope=model name=ModelLPRServerPort .*"));
  // The model is described without being started. The earlier check that there are lines keeps
  // this from passing on empty output.
  EXPECT_FALSE(HasLineMatching(lines, ".* started"));
}

// Status 2 goes with arguments or settings that are refused, by the parser or by the model; status
// 1 with a library that cannot be used or a model that does not start.
struct FailureCase {
  const char* label;
  std::vector<std::string> args;
  // Entries have the form NAME=VALUE and are handed to the child at its start.
  std::vector<std::string> env;
  int status;
  const char* message;
};

class MdsHostFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(MdsHostFailureTest, ExitsWithAStatusAndAClearMessage) {
  ChildProcess child;
  EXPECT_EQ(RunHost(GetParam().args, &child, GetParam().env),
            GetParam().status);
  // The first 10 characters of the error output must be the program's name, a colon and a space,
  // so nothing may be printed there before the message.
  EXPECT_EQ(child.err().compare(0, 10, "mds_host: "), 0) << child.err();
  EXPECT_NE(child.err().find(GetParam().message), std::string::npos)
      << child.err();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MdsHostFailureTest,
    ::testing::Values(
        FailureCase{"bad_argument",
                    WithFake({"--count", "x"}),
                    {},
                    2,
                    "--count: expects a whole number"},
        FailureCase{"no_library",
                    {"--library", "/nonexistent/lib.so"},
                    {},
                    1,
                    "cannot load the plug-in library /nonexistent/lib.so: "},
        FailureCase{"missing_symbol",
                    {"--library", NO_RELEASE_PLUGIN_PATH},
                    {},
                    1,
                    "has no ReleasePluginModel"},
        FailureCase{"start_fails_once",
                    WithFake({"--channel", "1=1", "--once"}),
                    {"FAKE_PLUGIN_FAIL_START=1"},
                    1,
                    "the model did not start: Failed to connect to target "
                    "VED URI."},
        FailureCase{"refused_setting",
                    WithFake({"--set", "ModelLPRServerPort=0"}),
                    {},
                    2,
                    "the model refused ModelLPRServerPort=\"0\""},
        FailureCase{"unknown_setting",
                    WithFake({"--set", "Nope=1"}),
                    {},
                    2,
                    "the model has no setting \"Nope\""},
        // Refused before the library is even looked for.
        FailureCase{
            "ipv6_server",
            {"--library", "/nonexistent/lib.so", "--server", "[::1]:7380"},
            {},
            2,
            "--server: \"[::1]:7380\" names an IPv6 address, but the "
            "plug-in connects over IPv4 only"},
        FailureCase{"refused_channel",
                    WithFake({"--channel", "5=x"}),
                    {},
                    2,
                    "channel 5: the model refused VedUriEditGlobalID=\"x\""}),
    [](const ::testing::TestParamInfo<FailureCase>& p) {
      return std::string(p.param.label);
    });

// Without --once a failed start does not end the program: it announces a retry and runs on until
// its duration is over. The retry is 10 seconds away and the run lasts 0.3, so there is a single
// attempt. The exit status is still 1.
TEST(MdsHostProgramTest, AFailedStartKeepsRunningAndEndsWithASummary) {
  ChildProcess child;
  EXPECT_EQ(
      RunHost(WithFake({"--json", "--channel", "1=1", "--duration", "0.3"}),
              &child, {"FAKE_PLUGIN_FAIL_START=1"}),
      1);
  std::vector<std::string> lines = child.OutLines();
  const std::string t = "\\{\"time\":\"[^\"]+\",";
  EXPECT_TRUE(HasLineMatching(
      lines, t + "\"event\":\"start_failed\",\"error\":\"Failed to connect "
                 "to target VED URI.\",\"retry_in_s\":10\\}"));
  EXPECT_TRUE(HasLineMatching(lines, t + "\"event\":\"stopping\",\"reason\":"
                                         "\"duration\"\\}"));
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(std::regex_match(
      lines.back(), std::regex(t + "\"event\":\"summary\",\"messages\":0,.*")))
      << lines.back();
  // The reason is repeated on the error output, apart from the JSON lines on standard output.
  EXPECT_NE(child.err().find("mds_host: the model never started: Failed to "
                             "connect to target VED URI."),
            std::string::npos)
      << child.err();
}

// Both messages for channel number 5 go to channel 105. The second plate is the three bytes C4 42
// 31, which are "xEIx" in base64. Its length of 76 counts the bytes as received, before the
// replacement character takes the place of C4.
TEST(MdsHostProgramTest, Utf8PassesAndOtherBytesTravelAsBase64) {
  ChildProcess child;
  ASSERT_EQ(RunHost(WithFake({"--json", "--channel", "105=5", "--count", "2"}),
                    &child),
            0)
      << child.err();
  std::vector<std::string> lines = child.OutLines();
  // The text field follows the plate directly and closes the object, so valid UTF-8 brings no
  // base64 fields. The literal is split before "123" because a hex escape would otherwise take
  // those digits as its own.
  EXPECT_TRUE(
      HasLineMatching(lines,
                      ".*\"post_id\":\"P-000004\",\"plate\":\"\xD0\x90\xD0\x92"
                      "123\xD0\xA1\",\"text\":\"[^\"]+\"\\}"));
  // The Latin-1 plate: U+FFFD in the text, its exact bytes in base64.
  EXPECT_TRUE(HasLineMatching(lines,
                              ".*\"bytes\":76,.*\"plate\":\"\xEF\xBF\xBD"
                              "B1\","
                              "\"plate_base64\":\"xEIx\",\"text\":\"[^\"]+\","
                              "\"text_base64\":\"[A-Za-z0-9+/=]+\"\\}"));
}

// The settings and the channel are applied before the model is described, so the output shows the
// values given here and not the model's defaults.
TEST(MdsHostProgramTest, DescribeShowsTheValuesAfterTheGivenSettings) {
  ChildProcess child;
  ASSERT_EQ(RunHost(WithFake({"--describe", "--server", "127.0.0.1:7100",
                              "--channel", "101=3"}),
                    &child),
            0)
      << child.err();
  std::vector<std::string> lines = child.OutLines();
  // The description of a property carries its current value; the same value appears again below as
  // a setting line.
  EXPECT_TRUE(HasLineMatching(
      lines,
      "\\S+ property scope=model name=ModelLPRServerPort .* value=7100 .*"));
  EXPECT_TRUE(HasLineMatching(
      lines, "\\S+ setting scope=model name=ModelLPRServerPort value=7100"));
  // Channel settings appear only for channels that exist, so this line also shows that --channel
  // took effect together with --describe.
  EXPECT_TRUE(HasLineMatching(lines,
                              "\\S+ setting scope=channel channel_id=101 "
                              "\\(0x65\\) name=VedUriEditGlobalID value=3"));
}

// Channel 101 gets the two plates numbered 3, but they appear only as totals in the stats lines.
TEST(MdsHostProgramTest, StatsReplaceTheMessageLines) {
  ChildProcess child;
  ASSERT_EQ(RunHost(WithFake({"--stats", "--json", "--channel", "101=3",
                              "--duration", "2.5"}),
                    &child),
            0)
      << child.err();
  std::vector<std::string> lines = child.OutLines();
  // This would also hold for empty output; the count of stats lines below rules that out.
  EXPECT_FALSE(HasLineMatching(lines, ".*\"event\":\"message\".*"));
  int stats = 0;
  // Which seconds the fake's two plates fall in depends on the scheduler.
  std::regex line(
      "\\{\"time\":\"[^\"]+\",\"event\":\"stats\",\"connection\":\"up\","
      "\"state\":\"running\",\"messages\":2,\"deliveries\":2,"
      "\"per_second\":\\{\"101\":[0-2]\\},\"since_last_s\":[0-9.]+\\}");
  // A match adds 1 to the count. The message totals are cumulative, so both lines must show 2,
  // while the per-second figure may be anything from 0 to 2.
  for (const std::string& text : lines) stats += std::regex_match(text, line);
  // One line a second gives two within 2.5 seconds, after the first and the second.
  EXPECT_EQ(stats, 2) << child.out();
}

TEST(MdsHostProgramTest, ThePluginsOwnLinesKeepTheirPlaceInJson) {
  ChildProcess child;
  ASSERT_EQ(RunHost({"--library", PLUGIN_PATH, "--json", "--describe"}, &child),
            0)
      << child.err();
  std::vector<std::string> lines = child.OutLines();
  ASSERT_GE(lines.size(), 3u);
  for (const std::string& line : lines) {
    EXPECT_EQ(line.rfind("{\"time\":", 0), 0u) << line;
  }
  EXPECT_NE(lines[0].find("\"event\":\"plugin_output\",\"line\":"
                          "\"APR Application Instance initiating ...\""),
            std::string::npos)
      << lines[0];
  EXPECT_TRUE(HasLineMatching(lines,
                              ".*\"event\":\"identity\",\"id\":"
                              "\"ID_VED_URI\".*"));
  // A library that made a model stays loaded until the process ends, so
  // the runtime's last line comes after the program's own, on stderr.
  EXPECT_EQ(child.err(), "APR Application Instance fini done ...\n");
}

// The integrator's wrong channel number: the plug-in's own counts, read from
// its trace, say that plates arrive and which number no channel takes.
TEST(MdsHostProgramTest, StatsShowWhatThePlugInReceivedAndNoChannelTook) {
  SubstituteServerOptions options;
  options.feed.enabled = true;
  options.feed.channels = {1};
  options.feed.messages_per_second = 50;
  options.feed.keepalive_interval_ms = 100;
  SubstituteServer server(options);
  std::string error;
  ASSERT_TRUE(server.Start(&error)) << error;
  ChildProcess child;
  ASSERT_EQ(
      RunHost({"--library", PLUGIN_PATH, "--stats", "--json", "--channel",
               "101=5", "--server", server.endpoint(), "--duration", "2.5"},
              &child),
      0)
      << child.err();
  std::vector<std::string> lines = child.OutLines();
  EXPECT_TRUE(HasLineMatching(
      lines,
      "\\{.*\"event\":\"stats\",.*\"messages\":0,.*\"received\":[1-9][0-9]*,"
      "\"unrouted\":[1-9][0-9]*,\"last_unrouted\":1,\"unaddressed\":0,"
      "\"keepalives\":[0-9]+,\"losses\":0,\"reconnections\":0\\}"))
      << child.out();
  ASSERT_FALSE(lines.empty());
  std::smatch figures;
  ASSERT_TRUE(
      std::regex_match(lines.back(), figures,
                       std::regex(".*\"event\":\"summary\",\"messages\":0,.*"
                                  "\"received\":([0-9]+),\"unrouted\":([0-9]+),"
                                  "\"last_unrouted\":1,\"unaddressed\":0,"
                                  "\"keepalives\":([1-9][0-9]*),\"losses\":0,"
                                  "\"reconnections\":0\\}")))
      << lines.back();
  EXPECT_EQ(figures[1], figures[2]);  // every one received, none taken
  EXPECT_GT(std::stoi(figures[1]), 10);
}

TEST(MdsHostProgramTest, ConfiguredNamesTheFileLoadedAsAFullPath) {
  namespace fs = std::filesystem;
  const fs::path plugin(FAKE_PLUGIN_PATH);
  // Leads to the same file by a detour: a plug-in at /b/t/x.so becomes /b/t/../t/./x.so. The
  // printed path must be the resolved one, not the argument as typed.
  const fs::path indirect = plugin.parent_path() / ".." /
                            plugin.parent_path().filename() / "." /
                            plugin.filename();
  ChildProcess child;
  ASSERT_EQ(
      RunHost({"--library", indirect.string(), "--duration", "0.1"}, &child), 0)
      << child.err();
  EXPECT_TRUE(HasLineMatching(
      child.OutLines(), "\\S+ configured library=" +
                            fs::canonical(plugin).string() + " model_id=1 .*"))
      << child.out();
}

// mds_host copied into bin/ of a folder of its own, as a package holds it.
class MdsHostCopiedTest : public ::testing::Test {
 protected:
  // mkdtemp replaces the X characters in place, so the pattern has to be a writable array, and
  // root_ is taken from it only after the call. If it fails, the ASSERT keeps the test body from
  // running.
  void SetUp() override {
    char pattern[] = "/tmp/mds_host_copied_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    std::filesystem::create_directories(root_ / "bin");
    std::filesystem::copy_file(MDS_HOST_PATH, root_ / "bin" / "mds_host");
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  std::string program() const { return (root_ / "bin" / "mds_host").string(); }

  std::filesystem::path root_;
};

// No --library is given, so the program has to work out the path from its own location.
TEST_F(MdsHostCopiedTest, AnInstalledStandInLoadsThePlugInBesideIt) {
  // The package's layout: bin/mds_host and lib/libvedurimds.so; the fake
  // plug-in stands in the package's place, so its identity shows which one
  // was loaded.
  std::filesystem::create_directories(root_ / "lib");
  // The copy takes the real plug-in's file name, because that is the name looked for by default.
  std::filesystem::copy_file(FAKE_PLUGIN_PATH,
                             root_ / "lib" / "libvedurimds.so");
  ChildProcess child;
  // RunHost always starts the program at MDS_HOST_PATH, so the copy is started directly.
  ASSERT_TRUE(child.Start(program(), {"--describe"}, {}));
  EXPECT_EQ(child.Finish(kDeadlineMs), 0) << child.err();
  const std::vector<std::string> lines = child.OutLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(
      std::regex_match(lines[0], std::regex("\\S+ identity id=ID_FAKE .*")));
}

// With no lib folder beside bin, the default must still point there and the load must fail, rather
// than fall back to the place where the program was built.
TEST_F(MdsHostCopiedTest, AStandInCopiedAloneLooksBesideItselfOnly) {
  // The path keeps its "..", as the program prints it unresolved; joining path parts does not
  // simplify them.
  const std::string expected =
      (root_ / "bin" / "../lib/libvedurimds.so").string();
  ChildProcess help;
  ASSERT_TRUE(help.Start(program(), {"--help"}, {}));
  EXPECT_EQ(help.Finish(kDeadlineMs), 0);
  // The newline after the path makes sure that nothing follows it.
  EXPECT_NE(help.out().find("Default library: " + expected + "\n"),
            std::string::npos)
      << help.out();
  // Two levels above the plug-in file; finding this folder anywhere in the help would show that a
  // build path is still in use.
  const std::string build_tree =
      std::filesystem::path(PLUGIN_PATH).parent_path().parent_path().string();
  EXPECT_EQ(help.out().find(build_tree), std::string::npos) << help.out();
  ChildProcess run;
  ASSERT_TRUE(run.Start(program(), {"--describe"}, {}));
  // Status 1, as for other libraries that cannot be loaded, and the message names the same path as
  // the help.
  EXPECT_EQ(run.Finish(kDeadlineMs), 1);
  EXPECT_NE(run.err().find("cannot load the plug-in library " + expected),
            std::string::npos)
      << run.err();
}

// Help needs no library and ends with status 0.
TEST(MdsHostProgramTest, HelpListsTheOptions) {
  ChildProcess child;
  ASSERT_EQ(RunHost({"--help"}, &child), 0);
  EXPECT_NE(child.out().find("Usage: mds_host"), std::string::npos);
  for (const char* option : {"--channel ID=GLOBALID", "--once", "--stats",
                             "--count N", "Default library: "}) {
    EXPECT_NE(child.out().find(option), std::string::npos) << option;
  }
}

}  // namespace
