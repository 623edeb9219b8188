// The plug-in loaded, one model's whole life, and the plug-in unloaded, over
// and over: at unload the library gives back what it took at load, so the
// process grows no more than it does for a library with nothing inside.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "host/plugin_library.h"
#include "server/substitute_server.h"
#include "tests/e2e/hosted_model.h"
#include "tests/e2e/model_churn.h"
#include "tests/e2e/plugin_test.h"
#include "tests/e2e/process_gauge.h"

namespace e2e {
namespace {

constexpr int32_t kWarmupCycles = 40;
constexpr int32_t kCycles = 160;
// What the plug-in may leave beyond the empty library's growth over all
// cycles: allocator rounding, far below one kept allocation per cycle.
constexpr int64_t kMemorySlackKib = 256;
constexpr int64_t kModelId = 0x4E10AD;

struct Growth {
  ProcessSample before;
  ProcessSample after;
  int64_t tls_slots_before = -1;
  int64_t tls_slots_after = -1;
  std::string failure;  // empty: every cycle kept its promises
};

enum class Cycle { kLoadOnly, kWithModelLife };

// Load, a model's life when asked, unload; sampled after the warm-up cycles
// and after the last.
Growth Reload(const std::string& path, Cycle kind, SubstituteServer* server) {
  Growth growth;
  for (int32_t cycle = 0; cycle < kWarmupCycles + kCycles; ++cycle) {
    if (cycle == kWarmupCycles) {
      growth.before = SettledSample(server, nullptr);
      growth.tls_slots_before = TlsSlotsInUse();
    }
    PluginLibrary library;
    std::string error;
    if (!library.Load(path, &error)) {
      growth.failure = error;
      return growth;
    }
    if (kind == Cycle::kLoadOnly) continue;
    error = LiveOnce(library, kModelId, server);
    if (!error.empty()) {
      growth.failure = "cycle " + std::to_string(cycle) + ": " + error;
      return growth;
    }
  }
  growth.after = SettledSample(server, &growth.before);
  growth.tls_slots_after = TlsSlotsInUse();
  return growth;
}

int64_t Rise(int64_t before, int64_t after) {
  return std::max<int64_t>(0, after - before);
}

TEST(ReloadTest, EachLoadLifeAndUnloadGivesBackWhatItTook) {
  SubstituteServerOptions options;
  options.address = "127.0.0.1";
  options.port = 0;
  SubstituteServer server(options);
  std::string error;
  ASSERT_TRUE(server.Start(&error)) << error;

  const Growth empty = Reload(MDS_EMPTY_PLUGIN_PATH, Cycle::kLoadOnly, &server);
  ASSERT_EQ(empty.failure, "");
  const Growth plugin = Reload(MDS_PLUGIN_PATH, Cycle::kWithModelLife, &server);
  ASSERT_EQ(plugin.failure, "");

  GrowthSlack slack;
  slack.memory_kib =
      Rise(empty.before.memory_kib, empty.after.memory_kib) + kMemorySlackKib;
  slack.handles =
      Rise(empty.before.handles, empty.after.handles) + SystemHandleSlack();
  slack.threads = Rise(empty.before.threads, empty.after.threads);
  EXPECT_EQ(GrowthProblems(plugin.before, plugin.after, slack), "")
      << kCycles << " reloads of the plug-in: " << DescribeSample(plugin.before)
      << " -> " << DescribeSample(plugin.after)
      << "; of the empty library: " << DescribeSample(empty.before) << " -> "
      << DescribeSample(empty.after);
  // A process has few slots: one kept per load ends the host's reloads.
  EXPECT_LE(Rise(plugin.tls_slots_before, plugin.tls_slots_after),
            Rise(empty.tls_slots_before, empty.tls_slots_after))
      << "TLS slots in use: " << plugin.tls_slots_before << " -> "
      << plugin.tls_slots_after;
  std::printf("reload: %d cycles; empty library %s -> %s; plug-in %s -> %s\n",
              kCycles, DescribeSample(empty.before).c_str(),
              DescribeSample(empty.after).c_str(),
              DescribeSample(plugin.before).c_str(),
              DescribeSample(plugin.after).c_str());
}

}  // namespace
}  // namespace e2e
