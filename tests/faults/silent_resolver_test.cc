// A server name that the resolver never answers must not hold a connection
// attempt longer than the socket's 2-second time-out: not the socket's
// Connect, not a host's StartModel(true), not the CloseModel behind it, and
// unanswered names must not hold up the lookup of any other name. Each
// case runs in a child with a network and a mount namespace of its own,
// where the resolver configuration points at a loopback port that takes the
// queries and never replies.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <memory>
#include <string>

#include "host/plugin_library.h"
#include "plugin/start_stop_machine.h"
#include "sysutils/apr_tcp_socket.h"
#include "sysutils/name_lookup.h"
#include "sysutils/status.h"
#include "tests/e2e/hosted_model.h"
#include "tests/faults/namespace_child.h"
#include "tests/faults/private_files.h"
#include "veduri/veduri_receiver.h"

namespace faults {
namespace {

constexpr char kSilentName[] = "plates.silent-resolver.test";
// The resolver waits this long for a reply: far beyond the bound, and as
// long as an unload waits for the lookups still asking it.
constexpr char kResolverConfig[] =
    "nameserver 127.0.0.1\noptions timeout:8 attempts:1\n";
// The bound plus room for a loaded machine, yet below the resolver's 8 s.
constexpr int64_t kAttemptBoundMs = CVEDURIReceiver::kSocketTimeoutMs + 2500;
constexpr int64_t kChildTimeoutMs = 120000;

int64_t MillisSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now() - start)
      .count();
}

// In the child: a private view of /etc/resolv.conf that names a loopback
// server which reads nothing and answers nothing. The socket stays open for
// the child's life so that queries are taken, not refused.
bool SilenceTheResolver(Verdict* unmet) {
  if (!EnterPrivateMounts(unmet) ||
      !ReplaceSystemFile("/etc/resolv.conf", kResolverConfig, unmet)) {
    return false;
  }
  const int silent = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(53);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (silent < 0 || bind(silent, reinterpret_cast<sockaddr*>(&address),
                         sizeof(address)) != 0) {
    *unmet = Verdict::Failed("no silent resolver on 127.0.0.1:53");
    return false;
  }
  return true;  // the descriptor is left open on purpose
}

void ExpectPassed(const Verdict& verdict) {
  if (verdict.outcome == Verdict::kSkipped) GTEST_SKIP() << verdict.text;
  EXPECT_EQ(verdict.outcome, Verdict::kPassed) << verdict.text;
}

TEST(SilentResolverTest, SocketConnectGivesUpWithinItsTimeout) {
  ExpectPassed(RunInPrivateNetwork(
      [] {
        Verdict unmet;
        if (!SilenceTheResolver(&unmet)) return unmet;
        SysUtils::AprTcpSocket socket;
        socket.SetTimeoutMs(CVEDURIReceiver::kSocketTimeoutMs);
        const auto start = std::chrono::steady_clock::now();
        const SysUtils::Status status = socket.Connect(kSilentName, 7000);
        const int64_t spent = MillisSince(start);
        const std::string what = "status " + std::to_string(status) +
                                 " after " + std::to_string(spent) + " ms";
        if (status == SysUtils::kSuccess) return Verdict::Failed(what);
        if (spent > kAttemptBoundMs) return Verdict::Failed(what);
        if (!SysUtils::IsTimeUp(status)) return Verdict::Failed(what);
        return Verdict::Passed(what);
      },
      kChildTimeoutMs));
}

// More unanswered names than the system has lookup threads, each given up:
// a name the machine knows itself still answers at once, not at its deadline.
TEST(SilentResolverTest, UnansweredNamesStarveNoOtherLookup) {
  ExpectPassed(RunInPrivateNetwork(
      [] {
        Verdict unmet;
        if (!SilenceTheResolver(&unmet)) return unmet;
        constexpr int kSilentLookups = 24;
        constexpr int64_t kGiveUpMs = 50;
        std::string address;
        for (int i = 0; i < kSilentLookups; ++i) {
          const std::string name = std::to_string(i) + "." + kSilentName;
          const SysUtils::Status status =
              SysUtils::LookUpIPv4(name, kGiveUpMs, &address);
          if (!SysUtils::IsTimeUp(status)) {
            return Verdict::Failed(name + ": status " + std::to_string(status));
          }
        }
        for (const char* known : {"localhost", "127.0.0.1"}) {
          const auto start = std::chrono::steady_clock::now();
          const SysUtils::Status status = SysUtils::LookUpIPv4(
              known, CVEDURIReceiver::kSocketTimeoutMs, &address);
          const int64_t spent = MillisSince(start);
          const std::string what = std::string(known) + ": status " +
                                   std::to_string(status) + " after " +
                                   std::to_string(spent) + " ms";
          if (status != SysUtils::kSuccess || address != "127.0.0.1" ||
              spent >= CVEDURIReceiver::kSocketTimeoutMs) {
            return Verdict::Failed(what);
          }
        }
        return Verdict::Passed("known names answered at once");
      },
      kChildTimeoutMs));
}

TEST(SilentResolverTest, StartAndCloseOfAModelAreBounded) {
  ExpectPassed(RunInPrivateNetwork(
      [] {
        Verdict unmet;
        if (!SilenceTheResolver(&unmet)) return unmet;
        std::string why;
        PluginLibrary library;
        if (!library.Load(MDS_PLUGIN_PATH, &why)) return Verdict::Failed(why);
        std::unique_ptr<e2e::HostedModel> model =
            e2e::HostedModel::Create(library, 0x51E7, &why);
        if (!model) return Verdict::Failed(why);
        if (!model->session()->ApplySettings({{"ModelLPRServerIP", kSilentName},
                                              {"ModelLPRServerPort", "7000"}},
                                             &why)) {
          return Verdict::Failed(why);
        }
        IPluginModel2* plugin = model->model();
        if (!plugin->OpenModel()) return Verdict::Failed("OpenModel");
        auto start = std::chrono::steady_clock::now();
        const bool started = plugin->StartModel(true);
        const int64_t start_ms = MillisSince(start);
        start = std::chrono::steady_clock::now();
        const bool closed = plugin->CloseModel();
        const int64_t close_ms = MillisSince(start);
        const std::string what = "StartModel(true) " +
                                 std::to_string(start_ms) + " ms, CloseModel " +
                                 std::to_string(close_ms) + " ms";
        // One worker cycle may come before the attempt.
        const int64_t start_bound =
            kAttemptBoundMs + 2 * StartStopMachine::kCycleMs;
        if (started || !closed) return Verdict::Failed("results: " + what);
        if (start_ms > start_bound || close_ms > kAttemptBoundMs) {
          return Verdict::Failed(what);
        }
        model->Release();
        return Verdict::Passed(what);
      },
      kChildTimeoutMs));
}

}  // namespace
}  // namespace faults
