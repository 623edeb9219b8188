// The DLL unloaded as hosts unload it: from a thread that never called in,
// while the host keeps values of its own in TLS slots, after the plug-in
// threw inside the load, and after the threads of a host's pool made waiting
// calls. What the host owns survives every unload, and nothing the plug-in
// took stays behind.
// Before windows.h, as the server's socket header wants it.
#include <winsock2.h>
// After winsock2.h.
#include <gtest/gtest.h>
#include <windows.h>

#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/plugin_library.h"
#include "server/substitute_server.h"
#include "tests/e2e/hosted_model.h"
#include "tests/e2e/model_churn.h"
#include "tests/e2e/process_gauge.h"

namespace e2e {
namespace {

constexpr int32_t kUnloads = 40;
constexpr int32_t kWarmupUnloads = 10;
// One slot for each size of gap left after the host's blocks, 64 B to 1 KiB.
constexpr int kHostSlots = 61;
constexpr size_t kSmallestGap = 64;
constexpr size_t kGapStep = 16;
constexpr int64_t kModelId = 0x5107;
constexpr int kPoolThreads = 4;

// TLS slots of the host's own, each holding a small heap block that the
// thread which set it owns; the blocks differ in size from fill to fill, as
// a host's would. One instance per test; Fill and Check on any thread.
class HostSlots {
 public:
  HostSlots() {
    for (DWORD& slot : slots_) slot = TlsAlloc();
  }
  ~HostSlots() {
    for (DWORD slot : slots_) {
      if (slot != TLS_OUT_OF_INDEXES) TlsFree(slot);
    }
  }
  HostSlots(const HostSlots&) = delete;
  HostSlots& operator=(const HostSlots&) = delete;

  bool Allocated() const {
    for (DWORD slot : slots_) {
      if (slot == TLS_OUT_OF_INDEXES) return false;
    }
    return true;
  }

  // Fresh blocks of 20 to 40 bytes in every slot for the calling thread,
  // which frees them with Release. Each is followed by a gap of its own
  // size, freed again, as a busy host's heap has them: whatever the process
  // allocates next of up to 1 KiB lands right after one of the host's
  // blocks.
  std::vector<void*> Fill(int32_t round) const {
    std::vector<void*> blocks;
    std::vector<void*> gaps;
    for (int i = 0; i < kHostSlots; ++i) {
      void* block = std::malloc(20 + (round * kHostSlots + i) % 21);
      blocks.push_back(block);
      gaps.push_back(std::malloc(kSmallestGap + kGapStep * i));
      TlsSetValue(slots_[i], block);
    }
    for (void* gap : gaps) std::free(gap);
    return blocks;
  }

  // Empty when every slot still holds the calling thread's `blocks` and
  // the next slot the process hands out is none of the host's.
  std::string Check(const std::vector<void*>& blocks) const {
    std::string problems;
    for (int i = 0; i < kHostSlots; ++i) {
      if (TlsGetValue(slots_[i]) != blocks[i]) {
        problems += "slot " + std::to_string(slots_[i]) + " lost its value; ";
      }
    }
    const DWORD next = TlsAlloc();
    for (DWORD slot : slots_) {
      if (next == slot) {
        problems += "TlsAlloc handed out the host's slot " +
                    std::to_string(slot) + "; ";
      }
    }
    if (next != TLS_OUT_OF_INDEXES) TlsFree(next);
    return problems;
  }

  static void Release(const std::vector<void*>& blocks) {
    for (void* block : blocks) std::free(block);
  }

 private:
  DWORD slots_[kHostSlots];
};

// Threads of the host's own that outlive every load of the plug-in, as a
// host's pool does: each runs one task a round. Test thread only.
class HostPool {
 public:
  explicit HostPool(int threads) {
    for (int i = 0; i < threads; ++i)
      threads_.emplace_back([this, i] { Serve(i); });
  }
  ~HostPool() {
    {
      std::lock_guard<std::mutex> lock(lock_);
      ending_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }
  HostPool(const HostPool&) = delete;
  HostPool& operator=(const HostPool&) = delete;

  // Runs task(i) on pool thread i, for every thread, and waits for all.
  void RunOnEach(std::function<void(int index)> task) {
    std::unique_lock<std::mutex> lock(lock_);
    task_ = std::move(task);
    unfinished_ = static_cast<int>(threads_.size());
    ++round_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return unfinished_ == 0; });
  }

 private:
  void Serve(int index) {
    int64_t done = 0;
    std::unique_lock<std::mutex> lock(lock_);
    for (;;) {
      changed_.wait(lock, [&] { return ending_ || round_ != done; });
      if (ending_) return;
      done = round_;
      lock.unlock();
      task_(index);
      lock.lock();
      if (--unfinished_ == 0) changed_.notify_all();
    }
  }

  std::mutex lock_;
  std::condition_variable changed_;
  std::function<void(int index)> task_;  // guarded by lock_, as the rest
  int64_t round_ = 0;
  int unfinished_ = 0;
  bool ending_ = false;
  std::vector<std::thread> threads_;
};

class UnloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SubstituteServerOptions options;
    options.address = "127.0.0.1";
    options.port = 0;
    server_ = std::make_unique<SubstituteServer>(options);
    std::string error;
    ASSERT_TRUE(server_->Start(&error)) << error;
  }

  std::unique_ptr<SubstituteServer> server_;
};

TEST_F(UnloadTest, HostSlotsSurviveUnloadsFromAThreadThatNeverCalledIn) {
  HostSlots host;
  ASSERT_TRUE(host.Allocated());
  const std::vector<void*> main_blocks = host.Fill(0);
  for (int32_t round = 0; round < kUnloads; ++round) {
    auto library = std::make_unique<PluginLibrary>();
    std::string error;
    ASSERT_TRUE(library->Load(MDS_PLUGIN_PATH, &error)) << error;
    ASSERT_EQ(LiveOnce(*library, kModelId, server_.get()), "")
        << "round " << round;
    std::string problems;
    std::thread unloader([&] {
      const std::vector<void*> blocks = host.Fill(round + 1);
      library.reset();
      problems = host.Check(blocks);
      HostSlots::Release(blocks);
    });
    unloader.join();
    EXPECT_EQ(problems, "") << "unload " << round << ", on its own thread";
    EXPECT_EQ(host.Check(main_blocks), "")
        << "unload " << round << ", on the main thread";
  }
  HostSlots::Release(main_blocks);
}

TEST_F(UnloadTest, UnloadsAfterAThrowInsideTheLoadKeepNothing) {
  ProcessSample before;
  int64_t slots_before = -1;
  for (int32_t round = 0; round < kWarmupUnloads + kUnloads; ++round) {
    if (round == kWarmupUnloads) {
      before = SettledSample(server_.get(), nullptr);
      slots_before = TlsSlotsInUse();
    }
    PluginLibrary library;
    std::string error;
    ASSERT_TRUE(library.Load(MDS_PLUGIN_PATH, &error)) << error;
    std::unique_ptr<HostedModel> hosted =
        HostedModel::Create(library, kModelId, &error);
    ASSERT_TRUE(hosted) << error;
    // More records than any allocation can hold: the plug-in's copy throws
    // inside, and the host sees false.
    PropertyValueRecord record{};
    EXPECT_FALSE(hosted->model()->SetModelSettings(&record, INT_MAX));
    ASSERT_EQ(LiveOnce(library, kModelId + 1, server_.get()), "");
    hosted->Release();
  }
  const ProcessSample after = SettledSample(server_.get(), &before);
  EXPECT_EQ(GrowthProblems(before, after, GrowthSlack()), "")
      << kUnloads << " unloads after a throw: " << DescribeSample(before)
      << " -> " << DescribeSample(after);
  EXPECT_EQ(TlsSlotsInUse(), slots_before);
}

// Each thread of the pool starts and stops a model of its own, waiting, in
// every life of the plug-in: the threads outlive each unload, and none of
// them may keep what the plug-in took for it.
TEST_F(UnloadTest, UnloadsAfterHostPoolThreadsWaitedKeepNoHandles) {
  HostPool pool(kPoolThreads);
  ProcessSample before;
  for (int32_t round = 0; round < kWarmupUnloads + kUnloads; ++round) {
    if (round == kWarmupUnloads) before = SettledSample(server_.get(), nullptr);
    PluginLibrary library;
    std::string error;
    ASSERT_TRUE(library.Load(MDS_PLUGIN_PATH, &error)) << error;
    std::vector<std::unique_ptr<HostedModel>> models;
    for (int i = 0; i < kPoolThreads; ++i) {
      models.push_back(HostedModel::Create(library, kModelId + i, &error));
      ASSERT_TRUE(models.back()) << error;
      ASSERT_TRUE(models.back()->UseServer(server_->port(), &error)) << error;
    }
    std::vector<std::string> problems(kPoolThreads);
    pool.RunOnEach([&](int i) {
      HostedModel* hosted = models[static_cast<size_t>(i)].get();
      if (!hosted->Start(&problems[static_cast<size_t>(i)])) return;
      if (!hosted->model()->StopModel(true)) {
        problems[static_cast<size_t>(i)] = "StopModel(true) failed";
      }
    });
    for (int i = 0; i < kPoolThreads; ++i) {
      ASSERT_EQ(problems[static_cast<size_t>(i)], "")
          << "round " << round << ", pool thread " << i;
    }
    for (std::unique_ptr<HostedModel>& hosted : models) hosted->Release();
  }
  const ProcessSample after = SettledSample(server_.get(), &before);
  EXPECT_EQ(GrowthProblems(before, after, GrowthSlack()), "")
      << kUnloads << " unloads after " << kPoolThreads
      << " pool threads waited: " << DescribeSample(before) << " -> "
      << DescribeSample(after);
  std::printf("unloads after pool threads waited: %d; %s -> %s\n", kUnloads,
              DescribeSample(before).c_str(), DescribeSample(after).c_str());
}

}  // namespace
}  // namespace e2e
