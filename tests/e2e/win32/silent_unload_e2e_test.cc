// The DLL unloaded while its name lookups still wait for a resolver that
// never answers: the lookups' helpers hold the module until the resolver
// gives up, and the last of them unloads it. Whatever their threads were
// recorded with goes with the module. Run by silent_resolver.sh, in a
// network and a mount namespace of its own where the resolver configuration
// names 127.0.0.1; this program takes the queries there and answers none.
// Before windows.h, which would bring the older socket header.
#include <winsock2.h>
// After winsock2.h.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/plugin_library.h"
#include "tests/e2e/hosted_model.h"
#include "tests/e2e/model_churn.h"
#include "tests/e2e/process_gauge.h"
#include "veduri/model_settings.h"

namespace e2e {
namespace {

// As silent_resolver.sh writes it: the resolver asks only loopback and
// waits 6 s, beyond the 2 s a connection attempt gives a lookup.
constexpr char kSilentConfig[] =
    "nameserver 127.0.0.1\noptions timeout:6 attempts:1\n";
constexpr char kResolverConfigPath[] = "Z:\\etc\\resolv.conf";
constexpr char kSilentDomain[] = ".plates.silent-resolver.test";
constexpr int32_t kWarmupUnloads = 1;
constexpr int32_t kUnloads = 3;
// Each model's start leaves one lookup waiting at the unload.
constexpr int kWaitingLookups = 2;
// The resolver's 6 s and a loaded machine.
constexpr DWORD kModuleGoneMs = 30000;
constexpr int64_t kModelId = 0x51E7;
// Never connected to: no name resolves.
constexpr char kUnusedPort[] = "7000";

std::string ReadWholeFile(const char* path) {
  std::string text;
  if (FILE* file = std::fopen(path, "rb")) {
    char buffer[512];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
      text.append(buffer, got);
    }
    std::fclose(file);
  }
  return text;
}

// A socket on the resolver's port that takes every query and reads none, so
// that the resolver waits instead of being refused.
class SilentNameServer {
 public:
  SilentNameServer() {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return;
    started_ = true;
    socket_ = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (socket_ != INVALID_SOCKET &&
        bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) ==
            0) {
      bound_ = true;
    }
  }
  ~SilentNameServer() {
    if (socket_ != INVALID_SOCKET) closesocket(socket_);
    if (started_) WSACleanup();
  }
  SilentNameServer(const SilentNameServer&) = delete;
  SilentNameServer& operator=(const SilentNameServer&) = delete;

  bool bound() const { return bound_; }

 private:
  bool started_ = false;
  bool bound_ = false;
  SOCKET socket_ = INVALID_SOCKET;
};

// The module is gone once the last lookup has let go of it.
bool WaitUntilUnloaded() {
  const ULONGLONG deadline = GetTickCount64() + kModuleGoneMs;
  while (GetModuleHandleA(MDS_PLUGIN_PATH) != nullptr) {
    if (GetTickCount64() > deadline) return false;
    Sleep(50);
  }
  return true;
}

TEST(SilentUnloadTest, UnloadsWhileLookupsWaitKeepNoHandles) {
  // Nothing is asked of any resolver but the silent one on loopback.
  ASSERT_EQ(ReadWholeFile(kResolverConfigPath), kSilentConfig)
      << "run by silent_resolver.sh";
  SilentNameServer name_server;
  ASSERT_TRUE(name_server.bound()) << WSAGetLastError();
  std::string error;

  ProcessSample before;
  for (int32_t round = 0; round < kWarmupUnloads + kUnloads; ++round) {
    if (round == kWarmupUnloads) before = SettledSample(nullptr, nullptr);
    {
      PluginLibrary library;
      ASSERT_TRUE(library.Load(MDS_PLUGIN_PATH, &error)) << error;
      for (int i = 0; i < kWaitingLookups; ++i) {
        std::unique_ptr<HostedModel> hosted =
            HostedModel::Create(library, kModelId + i, &error);
        ASSERT_TRUE(hosted) << error;
        const std::string name =
            std::to_string(round) + "-" + std::to_string(i) + kSilentDomain;
        ASSERT_TRUE(hosted->session()->ApplySettings(
            {{kServerHostSetting, name}, {kServerPortSetting, kUnusedPort}},
            &error))
            << error;
        ASSERT_FALSE(hosted->Start(&error)) << "a silent name started";
        hosted->Release();
      }
    }
    ASSERT_TRUE(WaitUntilUnloaded()) << "round " << round;
  }
  const ProcessSample after = SettledSample(nullptr, &before);
  EXPECT_EQ(GrowthProblems(before, after, GrowthSlack()), "")
      << kUnloads << " unloads with " << kWaitingLookups
      << " lookups waiting: " << DescribeSample(before) << " -> "
      << DescribeSample(after);
  std::printf("unloads with lookups waiting: %d; %s -> %s\n", kUnloads,
              DescribeSample(before).c_str(), DescribeSample(after).c_str());
}

}  // namespace
}  // namespace e2e
