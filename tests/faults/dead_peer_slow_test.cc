// A server that vanishes without closing (its packets silently dropped, as
// after a power cut or a pulled cable) must be reported lost within about a
// minute thanks to the tuned keep-alive probes, while a server that stays
// connected but silent just as long must not. Each case runs the substitute
// server and the dlopened plug-in in a child process with a network
// namespace of its own, so the drop rule never reaches the host's firewall.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>

#include "host/plugin_library.h"
#include "mds/plugin_model.h"
#include "server/substitute_server.h"
#include "tests/e2e/hosted_model.h"
#include "tests/e2e/lpr_texts.h"
#include "tests/faults/drop_rule.h"
#include "tests/faults/namespace_child.h"

namespace faults {
namespace {

constexpr int64_t kModelId = 0x0DEAD001;
constexpr int64_t kChannelId = 10;
constexpr char kGlobalId[] = "3";
// What follows promptly on loopback (a connection, a delivery): generous.
constexpr int64_t kPromptMs = 10000;
// Keep-alive notices the dead peer after 10 + 3 * 5 s, the loss rule adds
// 11 s more: about 36 s. The bound leaves room for a loaded machine.
constexpr int64_t kLossWithinMs = 75000;
// Set-up, the wait, the model's close and the unload, with room to spare.
constexpr int64_t kChildTimeoutMs = 180000;

double SecondsSince(e2e::Clock::time_point from, e2e::Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// The child's side: everything here runs in the private network namespace.
class PeerWatch {
 public:
  // The server, the plug-in and a started model whose connection has been
  // seen to deliver; false with the reason in *why when any step fails.
  bool SetUp(std::string* why) {
    SubstituteServerOptions options;
    options.address = "127.0.0.1";
    options.port = 0;
    server_ = std::make_unique<SubstituteServer>(options);
    std::string error;
    if (!server_->Start(&error)) {
      return Fail("substitute server: " + error, why);
    }
    if (!library_.Load(MDS_PLUGIN_PATH, &error)) {
      return Fail("loading the plug-in: " + error, why);
    }
    model_ = e2e::HostedModel::Create(library_, kModelId, &error);
    if (!model_) return Fail("creating the model: " + error, why);
    if (!model_->UseServer(server_->port(), &error) ||
        !model_->AddChannels({{kChannelId, kGlobalId}}, &error) ||
        !model_->Start(&error)) {
      return Fail("starting the model: " + error, why);
    }
    // One 3601 for the model running, one for the receiver connected.
    if (!model_->host()->WaitForCode(kNotifyConnectionRestored, 2, kPromptMs) ||
        !server_->WaitForClient(kPromptMs)) {
      return Fail("the model did not connect", why);
    }
    if (!Delivers("BEFORE")) return Fail("the first frame never arrived", why);
    if (model_->host()->CodeCount(kNotifyConnectionLost) != 0) {
      return Fail("3600 before the fault", why);
    }
    return true;
  }

  uint16_t port() const { return server_->port(); }
  e2e::FakeHost* host() { return model_->host(); }

  // A frame sent now reaches the host's metadata callback.
  bool Delivers(const std::string& post_id) {
    const std::string frame = e2e::PlateFrame(kGlobalId, post_id);
    return server_->SendToClients(frame) >= 1 &&
           model_->host()->WaitForText(kChannelId, frame, kPromptMs);
  }

 private:
  static bool Fail(const std::string& reason, std::string* why) {
    *why = reason;
    return false;
  }

  // Declared in this order so that the model goes first, then the library,
  // then the server.
  std::unique_ptr<SubstituteServer> server_;
  PluginLibrary library_;
  std::unique_ptr<e2e::HostedModel> model_;
};

Verdict PeerVanishes() {
  PeerWatch watch;
  std::string why;
  if (!watch.SetUp(&why)) return Verdict::Failed(why);
  const e2e::Clock::time_point dropped_at = e2e::Clock::now();
  if (!DropPacketsFromPort(watch.port(), &why)) return Verdict::Failed(why);
  if (!watch.host()->WaitForCode(kNotifyConnectionLost, 1, kLossWithinMs)) {
    return Verdict::Failed("no 3600 within " + std::to_string(kLossWithinMs) +
                           " ms of dropping the server's packets");
  }
  for (const e2e::NotifyCall& call : watch.host()->Notifications()) {
    if (call.code != kNotifyConnectionLost) continue;
    char text[128];
    std::snprintf(text, sizeof(text),
                  "3600 arrived %.1f s after the drop rule was added",
                  SecondsSince(dropped_at, call.at));
    return Verdict::Passed(text);
  }
  return Verdict::Failed("3600 was waited for but not recorded");
}

Verdict PeerStaysQuiet() {
  PeerWatch watch;
  std::string why;
  if (!watch.SetUp(&why)) return Verdict::Failed(why);
  const e2e::Clock::time_point quiet_from = e2e::Clock::now();
  if (watch.host()->WaitForCode(kNotifyConnectionLost, 1, kLossWithinMs)) {
    return Verdict::Failed("a connected, silent server was reported lost");
  }
  if (!watch.Delivers("AFTER")) {
    return Verdict::Failed("the connection no longer delivers after the quiet");
  }
  char text[128];
  std::snprintf(text, sizeof(text),
                "no 3600 in %.1f s of silence; the connection still delivers",
                SecondsSince(quiet_from, e2e::Clock::now()));
  return Verdict::Passed(text);
}

struct PeerCase {
  const char* name;
  Verdict (*run)();
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const PeerCase& peer, std::ostream* os) { *os << peer.name; }

class DeadPeerTest : public testing::TestWithParam<PeerCase> {};

TEST_P(DeadPeerTest, LossIsReportedExactlyWhenThePeerIsGone) {
  const Verdict verdict = RunInPrivateNetwork(GetParam().run, kChildTimeoutMs);
  if (verdict.outcome == Verdict::kSkipped) GTEST_SKIP() << verdict.text;
  std::printf("%s: %s\n", GetParam().name, verdict.text.c_str());
  RecordProperty("result", verdict.text);
  EXPECT_EQ(Verdict::kPassed, verdict.outcome) << verdict.text;
}

INSTANTIATE_TEST_SUITE_P(Peers, DeadPeerTest,
                         testing::Values(PeerCase{"Vanished", &PeerVanishes},
                                         PeerCase{"QuietButAlive",
                                                  &PeerStaysQuiet}),
                         [](const testing::TestParamInfo<PeerCase>& peer) {
                           return std::string(peer.param.name);
                         });

}  // namespace
}  // namespace faults
