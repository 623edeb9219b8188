// The mds_host program run against the fake plug-in library.
#include <gtest/gtest.h>
#include <signal.h>

#include <regex>
#include <string>
#include <vector>

#include "server/tests/child_process.h"

namespace {

constexpr int32_t kDeadlineMs = 10000;

int RunHost(const std::vector<std::string>& args, ChildProcess* child,
            const std::vector<std::string>& env = {}) {
  EXPECT_TRUE(child->Start(MDS_HOST_PATH, args, env));
  return child->Finish(kDeadlineMs);
}

std::vector<std::string> WithFake(std::vector<std::string> args) {
  args.insert(args.begin(), {"--library", FAKE_PLUGIN_PATH});
  return args;
}

bool HasLineMatching(const std::vector<std::string>& lines,
                     const std::string& pattern) {
  std::regex wanted(pattern);
  for (const std::string& line : lines) {
    if (std::regex_match(line, wanted)) return true;
  }
  return false;
}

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
  EXPECT_TRUE(HasLineMatching(
      lines, t + "\"event\":\"configured\",.*\"ModelLPRServerIP\":"
                 "\"127.0.0.1\",\"ModelLPRServerPort\":\"7100\","
                 "\"channels\":\\[\"101=3\",\"102=4\"\\]\\}"));
  EXPECT_TRUE(HasLineMatching(lines, t + "\"event\":\"notify\",\"code\":3601,"
                                         ".*"));
  EXPECT_TRUE(HasLineMatching(
      lines, t + "\"event\":\"message\",\"channel_id\":101,\"bytes\":100,"
                 "\"channel\":\"3\",\"post_id\":\"P-000001\",\"plate\":"
                 "\"AB123CD\",\"text\":\"<OMSG><Event>Plate</Event>.*"));
  EXPECT_TRUE(
      HasLineMatching(lines, t + "\"event\":\"message\",\"channel_id\":102,.*"
                                 "\"post_id\":\"P-000002\".*"));
  EXPECT_TRUE(HasLineMatching(
      lines, t + "\"event\":\"message\",\"channel_id\":101,.*\"plate\":"
                 "\"\\\\\"q\\\\\\\\\\\\\"\".*"));
  EXPECT_TRUE(HasLineMatching(lines, t + "\"event\":\"stopping\",\"reason\":"
                                         "\"count\"\\}"));
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(std::regex_match(
      lines.back(),
      std::regex(t + "\"event\":\"summary\",\"messages\":3,\"per_channel\":"
                     "\\{\"101\":2,\"102\":1\\},\"codes\":\\{\"3600\":1,"
                     "\"3601\":1\\}\\}")))
      << lines.back();
}

TEST(MdsHostProgramTest, PlainLinesAndACountThatCutsDelivery) {
  ChildProcess child;
  ASSERT_EQ(RunHost(WithFake({"--channel", "101=3", "--count", "1"}), &child),
            0)
      << child.err();
  std::vector<std::string> lines = child.OutLines();
  EXPECT_TRUE(HasLineMatching(lines,
                              "\\S+ message channel_id=101 bytes=100 channel=3 "
                              "post_id=P-000001 plate=AB123CD"));
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(std::regex_match(
      lines.back(), std::regex("\\S+ summary messages=1 per_channel=101:1 "
                               "codes=3600:1,3601:1 ignored=1")))
      << lines.back();
}

TEST(MdsHostProgramTest, StopsCleanlyOnSigterm) {
  ChildProcess child;
  ASSERT_TRUE(child.Start(MDS_HOST_PATH, WithFake({"--channel", "1=9"})));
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
  EXPECT_FALSE(HasLineMatching(lines, ".* started"));
}

struct FailureCase {
  const char* label;
  std::vector<std::string> args;
  std::vector<std::string> env;
  int status;
  const char* message;
};

class MdsHostFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(MdsHostFailureTest, ExitsWithAStatusAndAClearMessage) {
  ChildProcess child;
  EXPECT_EQ(RunHost(GetParam().args, &child, GetParam().env),
            GetParam().status);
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
        FailureCase{"start_fails",
                    WithFake({"--channel", "1=1"}),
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
        FailureCase{"refused_channel",
                    WithFake({"--channel", "5=x"}),
                    {},
                    2,
                    "channel 5: the model refused VedUriEditGlobalID=\"x\""}),
    [](const ::testing::TestParamInfo<FailureCase>& p) {
      return std::string(p.param.label);
    });

TEST(MdsHostProgramTest, HelpListsTheOptions) {
  ChildProcess child;
  ASSERT_EQ(RunHost({"--help"}, &child), 0);
  EXPECT_NE(child.out().find("Usage: mds_host"), std::string::npos);
  EXPECT_NE(child.out().find("--channel ID=GLOBALID"), std::string::npos);
}

}  // namespace
