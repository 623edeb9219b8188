/*
 * Drives a real server over loopback sockets and checks what a client receives, how its connection
 * ends and what the server counts. The fixture starts a server and connects a client; a test then
 * either lets the feed produce traffic or sends bytes itself. Work goes on in other threads, so
 * tests wait for an accept, a finished feed or a number of bytes before they compare. Where the
 * whole output of a feed matters, the order is WaitFinished, Stop, ReadUntilEnd: stopping earlier
 * could cut the feed short, and without Stop the connection would stay open.
 */
#include "server/substitute_server.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "server/plate_message.h"
#include "server/tests/loopback_client.h"

namespace {

// Upper limit for a wait that should succeed. It has to exceed the 2000 ms pause in the test where
// the feed refuses connections.
constexpr int32_t kDeadlineMs = 5000;

// One whole message including its line end. Group 1 is the channel, which may be negative, and
// group 2 the post ID. The time of day is 12 characters of digits, colons and a dot, as in
// 12:34:56.789.
const std::regex kPlateLine(
    "<OMSG><Event>Plate</Event><channel>(-?[0-9]+)</channel>"
    "<PostId>(P-[0-9]{6})</PostId><Plate>[A-Z]{2}[0-9]{3}[A-Z]{2}</Plate>"
    "<Confidence>[0-9]{2}</Confidence>"
    "<Time>[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:.]{12}Z</Time></OMSG>\r\n");

// A fast feed: 200 messages per second is one every 5 ms, so six are out in about 25 ms once a
// client is there. A count of 0 sets no limit, and then something else has to end the feed.
SubstituteServerOptions FeedOf(int64_t count) {
  SubstituteServerOptions options;
  options.feed.enabled = true;
  options.feed.messages_per_second = 200;
  options.feed.max_messages = count;
  return options;
}

// Polls a condition that another thread makes true; false at the deadline.
template <typename Predicate>
bool Eventually(Predicate predicate) {
  auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeadlineMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (predicate()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // One last check, for a condition that came true during the final sleep.
  return predicate();
}

// Members are destroyed in reverse order, so client_ goes before server_. The server sits behind a
// pointer so that each test can choose its options and a loop can start several in turn.
class ServerFixture : public ::testing::Test {
 protected:
  void StartServer(SubstituteServerOptions options) {
    server_.reset(new SubstituteServer(std::move(options)));
    std::string error;
    ASSERT_TRUE(server_->Start(&error)) << error;
    ASSERT_NE(server_->port(), 0);
  }

  // Waits for the accept, not for the client list: a feed may already have
  // dropped the client again.
  void ConnectClient() {
    // Read before connecting: afterwards the accept might already be counted, and the wait would
    // be for one connection too many.
    int64_t before = server_->ConnectionsAccepted();
    ASSERT_EQ(client_.Connect(server_->port()), 0);
    ASSERT_TRUE(server_->WaitForConnections(before + 1, kDeadlineMs));
  }

  std::unique_ptr<SubstituteServer> server_;
  LoopbackClient client_;
};

TEST_F(ServerFixture, ListensOnAnEphemeralPortAndCountsConnections) {
  StartServer(SubstituteServerOptions());
  EXPECT_EQ(server_->endpoint(),
            "127.0.0.1:" + std::to_string(server_->port()));
  EXPECT_FALSE(server_->WaitForClient(20));
  LoopbackClient first;
  LoopbackClient second;
  ASSERT_EQ(first.Connect(server_->port()), 0);
  ASSERT_EQ(second.Connect(server_->port()), 0);
  ASSERT_TRUE(server_->WaitForConnections(2, kDeadlineMs));
  EXPECT_EQ(server_->ConnectionsAccepted(), 2);
  EXPECT_EQ(server_->ClientCount(), 2u);
}

TEST_F(ServerFixture, NoticesAClientThatLeaves) {
  StartServer(SubstituteServerOptions());
  ConnectClient();
  client_.Close();
  // The server learns of the close on another thread, so the count is polled. The total of
  // accepted connections does not go down again.
  EXPECT_TRUE(Eventually([this] { return server_->ClientCount() == 0; }));
  EXPECT_EQ(server_->ConnectionsAccepted(), 1);
}

TEST_F(ServerFixture, FeedsFramedPlateMessagesRoundRobin) {
  SubstituteServerOptions options = FeedOf(6);
  options.feed.channels = {3, 5};
  StartServer(options);
  ConnectClient();
  ASSERT_TRUE(server_->WaitFinished(kDeadlineMs));
  EXPECT_EQ(server_->MessagesSent(), 6);
  // A finished feed does not close the connection itself. Stop does, and that gives the client an
  // end to read up to.
  server_->Stop();
  EXPECT_EQ(client_.ReadUntilEnd(kDeadlineMs), LoopbackClient::End::kClosed);

  std::string rest = client_.received();
  std::smatch match;
  for (int i = 0; i < 6; ++i) {
    // match_continuous ties each match to the start of what is left, so a stray byte between two
    // messages fails the test.
    ASSERT_TRUE(std::regex_search(rest, match, kPlateLine,
                                  std::regex_constants::match_continuous))
        << "message " << i << " in: " << rest;
    EXPECT_EQ(match[1].str(), i % 2 == 0 ? "3" : "5");
    char post_id[16];
    std::snprintf(post_id, sizeof(post_id), "P-%06d", i + 1);
    EXPECT_EQ(match[2].str(), post_id);
    // The match points into rest, so its groups must be read before this assignment replaces the
    // string.
    rest = match.suffix();
  }
  EXPECT_EQ(rest, "");
}

TEST_F(ServerFixture, SendsKeepAlivesAloneWhenNoPlatesAreDue) {
  SubstituteServerOptions options;
  options.feed.enabled = true;
  options.feed.messages_per_second = 0;
  options.feed.keepalive_interval_ms = 20;
  StartServer(options);
  ConnectClient();
  const std::string keep_alive = PlateMessageMaker::KeepAlive();
  // Three keep-alives of 38 bytes make 114. More may have arrived by now, so the comparison takes
  // just the first 114.
  ASSERT_TRUE(client_.ReadAtLeast(3 * keep_alive.size(), kDeadlineMs));
  EXPECT_EQ(keep_alive, "<OMSG><Event>WatchDog</Event></OMSG>\r\n");
  EXPECT_EQ(client_.received().substr(0, 3 * keep_alive.size()),
            keep_alive + keep_alive + keep_alive);
  // Keep-alives are left out of the message count, so they cannot use up max_messages.
  EXPECT_EQ(server_->MessagesSent(), 0);
}

TEST_F(ServerFixture, PutsGarbageOnlyBetweenFrames) {
  SubstituteServerOptions options = FeedOf(4);
  options.feed.insert_garbage = true;
  StartServer(options);
  ConnectClient();
  ASSERT_TRUE(server_->WaitFinished(kDeadlineMs));
  server_->Stop();
  client_.ReadUntilEnd(kDeadlineMs);
  std::vector<std::string> frames = FramesIn(client_.received());
  ASSERT_EQ(frames.size(), 4u);
  std::string outside = client_.received();
  for (const std::string& frame : frames) {
    EXPECT_TRUE(std::regex_match(frame + "\r\n", kPlateLine)) << frame;
    outside.replace(outside.find(frame), frame.size(), "");
  }
  // With the frames cut out, four line ends make 8 bytes, and anything above that is garbage. It
  // must hold no '<', which could look like the start of a frame, and no zero byte.
  EXPECT_GT(outside.size(), 4 * std::string("\r\n").size());
  EXPECT_EQ(outside.find('<'), std::string::npos) << outside;
  EXPECT_EQ(outside.find('\0'), std::string::npos);
}

struct ShapeCase {
  const char* label;
  WriteShape shape;
  bool no_delay;
};

class ShapedWriteTest : public ServerFixture,
                        public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(ShapedWriteTest, DeliversExactlyTheBytesSent) {
  SubstituteServerOptions options;
  options.no_delay = GetParam().no_delay;
  StartServer(options);
  ConnectClient();
  PlateMessageMaker maker(7);
  // Two plates, loose text and a keep-alive, so a cut can fall inside a frame as well as outside
  // one.
  std::string payload = maker.MakePlate(1) + "junk between" +
                        PlateMessageMaker::KeepAlive() + maker.MakePlate(2);
  EXPECT_EQ(server_->SendToClients(payload, GetParam().shape), 1);
  ASSERT_TRUE(client_.ReadAtLeast(payload.size(), kDeadlineMs));
  EXPECT_EQ(client_.received(), payload);
}

WriteShape Shape(int32_t split, bool random, int32_t drip, int32_t delay) {
  WriteShape shape;
  shape.split_offset = split;
  shape.split_random = random;
  shape.drip_bytes = drip;
  shape.delay_ms = delay;
  return shape;
}

// The split_beyond case puts the cut at 100000, far past the end of the payload, and the bytes
// must still arrive whole. The nagle_drip case is the one with no_delay off, so TCP may merge its
// small pieces on the way.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapedWriteTest,
    ::testing::Values(ShapeCase{"whole", Shape(-1, false, 0, 0), true},
                      ShapeCase{"split", Shape(7, false, 0, 30), true},
                      ShapeCase{"split_random", Shape(-1, true, 0, 30), true},
                      ShapeCase{"split_beyond", Shape(100000, false, 0, 5),
                                true},
                      ShapeCase{"drip_one", Shape(-1, false, 1, 0), true},
                      ShapeCase{"drip_delayed", Shape(-1, false, 9, 2), true},
                      ShapeCase{"split_and_drip", Shape(3, false, 2, 1), true},
                      ShapeCase{"nagle_drip", Shape(-1, false, 4, 0), false}),
    [](const ::testing::TestParamInfo<ShapeCase>& p) {
      return std::string(p.param.label);
    });

TEST_F(ServerFixture, SendsChunksAsSeparateWritesInOrder) {
  StartServer(SubstituteServerOptions());
  ConnectClient();
  std::vector<std::string> chunks = {"<OMSG><chan", "nel>2</channel>",
                                     "</OMSG>\r\n"};
  EXPECT_EQ(server_->SendChunks(chunks, 10), 1);
  // TCP keeps the order of bytes but not the write boundaries, so the test compares the joined
  // text. The first cut falls inside the channel tag.
  std::string whole = chunks[0] + chunks[1] + chunks[2];
  ASSERT_TRUE(client_.ReadAtLeast(whole.size(), kDeadlineMs));
  EXPECT_EQ(client_.received(), whole);
}

TEST_F(ServerFixture, SendsNothingWithoutClients) {
  StartServer(SubstituteServerOptions());
  EXPECT_EQ(server_->SendToClients("<OMSG></OMSG>"), 0);
}

struct DropCase {
  bool reset;
  LoopbackClient::End end;
};

class DropTest : public ServerFixture,
                 public ::testing::WithParamInterface<DropCase> {};

TEST_P(DropTest, FeedDropsTheClientAfterNMessages) {
  // With no message limit, drop_after is what ends the connection, and the client must have had
  // exactly three frames by then.
  SubstituteServerOptions options = FeedOf(0);
  options.feed.drop_after = 3;
  options.feed.reset_on_drop = GetParam().reset;
  StartServer(options);
  ConnectClient();
  EXPECT_EQ(client_.ReadUntilEnd(kDeadlineMs), GetParam().end);
  EXPECT_EQ(FramesIn(client_.received()).size(), 3u);
}

TEST_P(DropTest, DropsCurrentClientsOnRequest) {
  StartServer(SubstituteServerOptions());
  ConnectClient();
  ASSERT_EQ(server_->SendToClients("<OMSG>x</OMSG>"), 1);
  // All 14 bytes are read first, because a reset can discard data that the client has not read
  // yet.
  ASSERT_TRUE(client_.ReadAtLeast(14, kDeadlineMs));
  if (GetParam().reset) {
    server_->ResetClients();
  } else {
    server_->CloseClients();
  }
  // No polling here: the client must be gone from the list when the call returns.
  EXPECT_EQ(server_->ClientCount(), 0u);
  EXPECT_EQ(client_.ReadUntilEnd(kDeadlineMs), GetParam().end);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, DropTest,
    ::testing::Values(DropCase{false, LoopbackClient::End::kClosed},
                      DropCase{true, LoopbackClient::End::kReset}),
    [](const ::testing::TestParamInfo<DropCase>& p) {
      return std::string(p.param.reset ? "reset" : "orderly");
    });

// Every named ending, as the client sees it and as a new connection does.
TEST_F(ServerFixture, EndsConnectionsEachNamedWay) {
  const struct {
    ConnectionEnding ending;
    LoopbackClient::End seen;
    size_t clients_after;  // a half-closed client stays until it closes
    bool refuses;          // new connections are refused afterwards
  } kCases[] = {
      {ConnectionEnding::kClose, LoopbackClient::End::kClosed, 0, false},
      {ConnectionEnding::kReset, LoopbackClient::End::kReset, 0, false},
      {ConnectionEnding::kHalfClose, LoopbackClient::End::kClosed, 1, false},
      {ConnectionEnding::kRefuse, LoopbackClient::End::kClosed, 0, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(ConnectionEndingName(c.ending));
    // Each case gets a new server, as refusing leaves the old one without a listener.
    StartServer(SubstituteServerOptions());
    LoopbackClient client;
    ASSERT_EQ(client.Connect(server_->port()), 0);
    ASSERT_TRUE(server_->WaitForClient(kDeadlineMs));
    const std::vector<int64_t> ended = server_->EndConnections(c.ending);
    EXPECT_EQ(ended.size(), 1u);
    EXPECT_EQ(client.ReadUntilEnd(kDeadlineMs), c.seen);
    // A half-closed client has seen the end of the stream, just as after a full close, yet still
    // counts as connected.
    EXPECT_EQ(server_->ClientCount(), c.clients_after);
    EXPECT_EQ(server_->listening(), !c.refuses);
    LoopbackClient next;
    EXPECT_EQ(next.Connect(server_->port()), c.refuses ? ECONNREFUSED : 0);
    server_->Stop();
  }
}

TEST_F(ServerFixture, RefusesWhileNotListeningThenListensOnTheSamePort) {
  StartServer(SubstituteServerOptions());
  // Taken before the listener closes. Listening again must not pick another port, or clients could
  // not find their way back.
  uint16_t port = server_->port();
  ConnectClient();
  ASSERT_TRUE(server_->StopListening());
  EXPECT_FALSE(server_->listening());
  LoopbackClient refused;
  EXPECT_EQ(refused.Connect(port), ECONNREFUSED);
  EXPECT_EQ(server_->ClientCount(), 1u) << "the connected client stays";

  std::string error;
  ASSERT_TRUE(server_->Listen(&error)) << error;
  EXPECT_TRUE(server_->listening());
  EXPECT_EQ(server_->port(), port);
  LoopbackClient again;
  EXPECT_EQ(again.Connect(port), 0);
  EXPECT_TRUE(server_->WaitForConnections(2, kDeadlineMs));
}

TEST_F(ServerFixture, FeedRefusesConnectionsForAWhileAfterADrop) {
  SubstituteServerOptions options = FeedOf(0);
  options.feed.drop_after = 1;
  options.feed.refuse_ms = 2000;
  StartServer(options);
  ConnectClient();
  EXPECT_EQ(client_.ReadUntilEnd(kDeadlineMs), LoopbackClient::End::kClosed);
  // The feed drops the client first and closes the listener after that, so the client may see its
  // end while the server still listens.
  ASSERT_TRUE(Eventually([this] { return !server_->listening(); }));
  LoopbackClient refused;
  EXPECT_EQ(refused.Connect(server_->port()), ECONNREFUSED);
  ASSERT_TRUE(Eventually([this] { return server_->listening(); }));
  LoopbackClient again;
  ASSERT_EQ(again.Connect(server_->port()), 0);
  // The limit is counted for each connection, so the new client gets one message of its own and is
  // then dropped as well.
  EXPECT_EQ(again.ReadUntilEnd(kDeadlineMs), LoopbackClient::End::kClosed);
  EXPECT_EQ(FramesIn(again.received()).size(), 1u);
}

TEST_F(ServerFixture, SilentFeedSendsNothingAndEndsAtItsDuration) {
  SubstituteServerOptions options;
  options.feed.enabled = true;
  options.feed.messages_per_second = 0;
  options.feed.duration_ms = 200;
  StartServer(options);
  ConnectClient();
  ASSERT_TRUE(server_->WaitFinished(kDeadlineMs));
  server_->Stop();
  EXPECT_EQ(client_.ReadUntilEnd(kDeadlineMs), LoopbackClient::End::kClosed);
  EXPECT_EQ(client_.received(), "");
}

// mkstemp replaces the six X characters in place, so the path must be a writable array. The checks
// are EXPECT because ASSERT needs a function that returns void. The caller has to remove the file.
std::string WriteTempFile(const std::string& bytes) {
  char path[] = "/tmp/lpr_replay_XXXXXX";
  int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, bytes.data(), bytes.size()),
            static_cast<ssize_t>(bytes.size()));
  close(fd);
  return path;
}

struct ReplayCase {
  const char* label;
  bool raw;
  std::string file;
  std::string expected;
};

class ReplayTest : public ServerFixture,
                   public ::testing::WithParamInterface<ReplayCase> {};

// FeedOf(0) sets no count, so the feed finishes when the file runs out. The client may connect
// after Start without losing the first message, because the feeder takes nothing from its source
// while nobody is connected.
TEST_P(ReplayTest, ReplaysTheFileThenFinishes) {
  std::string path = WriteTempFile(GetParam().file);
  SubstituteServerOptions options = FeedOf(0);
  options.feed.replay_path = path;
  options.feed.replay_raw = GetParam().raw;
  StartServer(options);
  ConnectClient();
  ASSERT_TRUE(server_->WaitFinished(kDeadlineMs));
  server_->Stop();
  client_.ReadUntilEnd(kDeadlineMs);
  EXPECT_EQ(client_.received(), GetParam().expected);
  std::remove(path.c_str());
}

// Line mode drops the blank line, ends each message with CR LF whatever the file had, and sends
// the last line although it has no frame and no newline. Raw mode passes the bytes on unchanged,
// including the 0x01 and the unfinished frame.
INSTANTIATE_TEST_SUITE_P(
    Files, ReplayTest,
    ::testing::Values(
        ReplayCase{"lines", false,
                   "<OMSG>a</OMSG>\n\n<OMSG>b</OMSG>\r\nno frame",
                   "<OMSG>a</OMSG>\r\n<OMSG>b</OMSG>\r\nno frame\r\n"},
        ReplayCase{"raw", true, "x<OMSG>a</OMSG>\n\n\x01<OMSG>b",
                   "x<OMSG>a</OMSG>\n\n\x01<OMSG>b"}),
    [](const ::testing::TestParamInfo<ReplayCase>& p) {
      return std::string(p.param.label);
    });

TEST(SubstituteServerTest, RefusesAMissingReplayFile) {
  SubstituteServerOptions options = FeedOf(0);
  options.feed.replay_path = "/nonexistent/replay.txt";
  SubstituteServer server(options);
  std::string error;
  EXPECT_FALSE(server.Start(&error));
  EXPECT_NE(error.find("/nonexistent/replay.txt"), std::string::npos) << error;
}

class NonLoopbackTest : public ::testing::TestWithParam<const char*> {};

TEST_P(NonLoopbackTest, IsRefusedWithAClearError) {
  SubstituteServerOptions options;
  options.address = GetParam();
  SubstituteServer server(options);
  std::string error;
  EXPECT_FALSE(server.Start(&error));
  EXPECT_NE(error.find("loopback"), std::string::npos) << error;
}

// The two wildcard addresses would open the port on every interface. The last address lies just
// past the IPv4 loopback block, whose addresses start with 127.
INSTANTIATE_TEST_SUITE_P(Addresses, NonLoopbackTest,
                         ::testing::Values("0.0.0.0", "192.168.1.10",
                                           "10.0.0.1", "8.8.8.8",
                                           "::", "fe80::1", "example.com", "",
                                           "128.0.0.1"));

class LoopbackTest : public ::testing::TestWithParam<const char*> {};

TEST_P(LoopbackTest, IsAcceptedAndReachable) {
  SubstituteServerOptions options;
  options.address = GetParam();
  SubstituteServer server(options);
  std::string error;
  ASSERT_TRUE(server.Start(&error)) << error;
  std::string host = GetParam();
  if (host == "localhost") host = "127.0.0.1";
  if (host == "[::1]") host = "::1";
  LoopbackClient client;
  EXPECT_EQ(client.Connect(server.port(), host), 0);
  EXPECT_TRUE(server.WaitForClient(kDeadlineMs));
}

// The server takes IPv6 loopback, although the command line parser refuses it.
INSTANTIATE_TEST_SUITE_P(Addresses, LoopbackTest,
                         ::testing::Values("127.0.0.1", "127.0.0.2",
                                           "localhost", "::1", "[::1]"));

TEST(SubstituteServerTest, CannotTakeAPortThatIsInUse) {
  SubstituteServer first{SubstituteServerOptions()};
  std::string error;
  ASSERT_TRUE(first.Start(&error)) << error;
  SubstituteServerOptions options;
  options.port = first.port();
  SubstituteServer second(options);
  EXPECT_FALSE(second.Start(&error));
  EXPECT_NE(
      error.find("cannot listen on 127.0.0.1:" + std::to_string(first.port())),
      std::string::npos)
      << error;
}

}  // namespace
