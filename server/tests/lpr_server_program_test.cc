// The lpr_server program run as a child process, with a loopback client.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "server/tests/loopback_client.h"
#include "tools/child_process.h"

namespace {

// Applies to each wait separately, so a test with several waits can take longer than ten seconds
// to fail.
constexpr int32_t kDeadlineMs = 10000;

// The program under test: this tree's lpr_server or, for another build of it
// (lpr_server.exe), LPR_SERVER_PROGRAM run by LPR_SERVER_EMULATOR (wine).
bool StartProgram(ChildProcess* server, std::vector<std::string> args) {
  const char* program = std::getenv("LPR_SERVER_PROGRAM");
  const char* emulator = std::getenv("LPR_SERVER_EMULATOR");
  // The emulator counts only together with LPR_SERVER_PROGRAM; set alone, it is ignored and the
  // built-in path runs.
  if (program == nullptr) return server->Start(LPR_SERVER_PATH, args);
  if (emulator == nullptr) return server->Start(program, args);
  // The emulator is now what gets started, so the program moves to the front of its arguments:
  // {"--help"} becomes {program, "--help"}.
  args.insert(args.begin(), program);
  return server->Start(emulator, args);
}

// Starts the server on an ephemeral port and reads the port it reports.
uint16_t StartServer(ChildProcess* server, std::vector<std::string> args) {
  // With port 0 the system picks a free port, so tests running side by side do not collide; the
  // number is then known only from the program's output.
  args.insert(args.begin(), {"--port", "0"});
  EXPECT_TRUE(StartProgram(server, args));
  // The listening line has to be the first one printed, because the wait is for the first newline.
  // The expression below includes the line end as well, so a port number cannot be read half.
  EXPECT_TRUE(server->WaitForOutput("\n", kDeadlineMs)) << server->err();
  std::smatch match;
  // Kept in a local because std::smatch holds iterators into the searched string, and match[1] is
  // read after the search.
  std::string out = server->out();
  if (!std::regex_search(
          out, match,
          std::regex("lpr_server listening on "
                     // Windows text-mode output ends lines with CR LF.
                     "127\\.0\\.0\\.1:([0-9]+)\r?\n"))) {
    ADD_FAILURE() << "no listening line in: " << out;
    // ADD_FAILURE records the failure but does not leave the test, and ASSERT macros cannot be
    // used in a function that returns a value. The 0 lets the caller stop with its own ASSERT_NE.
    return 0;
  }
  return static_cast<uint16_t>(std::stoi(match[1].str()));
}

TEST(LprServerProgramTest, SendsItsCountThenStopsByItself) {
  ChildProcess server;
  // Nothing signals this server: the count alone has to end it. The client connects only after the
  // listening line is out, so receiving four frames requires that none was used up before it
  // connected.
  uint16_t port = StartServer(
      &server, {"--rate", "200", "--count", "4", "--channels", "7,8"});
  ASSERT_NE(port, 0);
  LoopbackClient client;
  ASSERT_EQ(client.Connect(port), 0);
  EXPECT_EQ(client.ReadUntilEnd(kDeadlineMs), LoopbackClient::End::kClosed);
  std::vector<std::string> frames = FramesIn(client.received());
  ASSERT_EQ(frames.size(), 4u) << client.received();
  // The channels are expected in the order given, the first message on 7 and the second on 8.
  EXPECT_NE(frames[0].find("<channel>7</channel>"), std::string::npos);
  EXPECT_NE(frames[1].find("<channel>8</channel>"), std::string::npos);
  // Comes before the output searches, since the summary line is written as the program stops.
  EXPECT_EQ(server.Finish(kDeadlineMs), 0) << server.err();
  EXPECT_NE(server.out().find("accepted connection 1 from 127.0.0.1:"),
            std::string::npos);
  EXPECT_NE(server.out().find("lpr_server stopped: 1 connections accepted, "
                              "4 plate messages sent"),
            std::string::npos)
      << server.out();
}

TEST(LprServerProgramTest, StopsOnSigint) {
  ChildProcess server;
  uint16_t port = StartServer(&server, {"--silent", "--quiet"});
  ASSERT_NE(port, 0);
  LoopbackClient client;
  ASSERT_EQ(client.Connect(port), 0);
  // connect returns once the handshake is done, which does not show that the server has accepted
  // the connection yet.
  server.Signal(SIGINT);
  // A connection still waiting in the backlog ends with a reset instead of a
  // close; either way the server let it go.
  const LoopbackClient::End end = client.ReadUntilEnd(kDeadlineMs);
  EXPECT_TRUE(end == LoopbackClient::End::kClosed ||
              end == LoopbackClient::End::kReset);
  EXPECT_EQ(client.received(), "");
  EXPECT_EQ(server.Finish(kDeadlineMs), 0) << server.err();
  EXPECT_EQ(server.out().find("accepted connection"), std::string::npos)
      << "--quiet prints no connection lines";
}

struct FailureCase {
  // Becomes part of the test's name, so it must be unique among the cases and hold only letters,
  // digits and underscores.
  const char* label;
  std::vector<std::string> args;
  // In the cases below, 2 goes with messages that name the option at fault, 1 with an address or
  // replay file that stops the server from starting.
  int status;
  const char* message;
};

class LprServerFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(LprServerFailureTest, ExitsWithAStatusAndAClearMessage) {
  ChildProcess server;
  // Uses StartProgram directly, because StartServer would report the absent listening line as a
  // failure.
  ASSERT_TRUE(StartProgram(&server, GetParam().args));
  EXPECT_EQ(server.Finish(kDeadlineMs), GetParam().status);
  // 12 is the length of "lpr_server: ", which must open the error output, so nothing may be
  // printed there before it.
  EXPECT_EQ(server.err().compare(0, 12, "lpr_server: "), 0) << server.err();
  EXPECT_NE(server.err().find(GetParam().message), std::string::npos)
      << server.err();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LprServerFailureTest,
    ::testing::Values(
        FailureCase{"bad_argument", {"--rate", "x"}, 2, "--rate: expects"},
        // The plug-in connects over IPv4 only.
        FailureCase{"ipv6_address",
                    {"--address", "::1", "--port", "0"},
                    2,
                    "--address: expects an IPv4 loopback address"},
        FailureCase{"not_loopback",
                    {"--address", "0.0.0.0", "--port", "0"},
                    1,
                    "only loopback addresses"},
        FailureCase{"missing_replay",
                    {"--port", "0", "--replay", "/nonexistent/r.txt"},
                    1,
                    "cannot open replay file /nonexistent/r.txt"}),
    [](const ::testing::TestParamInfo<FailureCase>& p) {
      return std::string(p.param.label);
    });

TEST(LprServerProgramTest, HelpComesFromTheOptionTableAndOffersOnlyIpv4) {
  ChildProcess server;
  ASSERT_TRUE(StartProgram(&server, {"--help"}));
  // Asking for help counts as success: status 0 and the text on standard output, where the
  // failures above write to standard error.
  EXPECT_EQ(server.Finish(kDeadlineMs), 0);
  for (const char* listed :
       {"Usage: lpr_server", "--address ADDR", "--port PORT",
        "--split "
        "OFFSET|random",
        "--silent", "--help"}) {
    EXPECT_NE(server.out().find(listed), std::string::npos) << listed;
  }
  // The help must not suggest the IPv6 loopback address, which the ipv6_address case expects to be
  // refused.
  EXPECT_EQ(server.out().find("::1"), std::string::npos) << server.out();
}

}  // namespace
