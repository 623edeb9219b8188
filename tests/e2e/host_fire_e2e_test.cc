// The host under fire: a host that is slow to take metadata, that stops or
// closes the model from inside the stop code's callback, that re-registers
// its callbacks while frames flow, and that changes channels and settings
// from several threads at once. Nothing is lost, nothing hangs.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/record_text.h"
#include "mds/plugin_model.h"
#include "tests/e2e/frame_ledger.h"
#include "tests/e2e/hang_guard.h"
#include "tests/e2e/plugin_test.h"

namespace e2e {
namespace {

constexpr int64_t kChannel = 10;
constexpr int64_t kCallTimeoutMs = 30000;

// The number of a generated PostId "P-000042"; -1 for any other text.
int64_t FeedNumber(const std::string& frame) {
  const std::string post_id = PostIdOf(frame);
  if (post_id.size() < 3 || post_id.compare(0, 2, "P-") != 0) return -1;
  return std::atoll(post_id.c_str() + 2);
}

// The feed numbers a channel received, in arrival order.
std::vector<int64_t> FeedNumbers(const std::vector<MetadataCall>& calls,
                                 int64_t channel_id) {
  std::vector<int64_t> numbers;
  for (const MetadataCall& call : calls) {
    if (call.channel_id == channel_id) numbers.push_back(FeedNumber(call.text));
  }
  return numbers;
}

// Empty when the numbers are first, first + 1, ...: nothing lost, nothing
// twice, nothing out of order.
std::string GapsIn(const std::vector<int64_t>& numbers, int64_t first) {
  int64_t expected = first;
  for (size_t i = 0; i < numbers.size(); ++i, ++expected) {
    if (numbers[i] != expected) {
      return "frame " + std::to_string(i) + " is P-" +
             std::to_string(numbers[i]) + ", expected P-" +
             std::to_string(expected);
    }
  }
  return std::string();
}

// Empty when every number of `part` is among `whole`, in the same order.
std::string NotASubsequence(const std::vector<int64_t>& part,
                            const std::vector<int64_t>& whole) {
  size_t at = 0;
  for (int64_t number : part) {
    while (at < whole.size() && whole[at] != number) ++at;
    if (at == whole.size()) {
      return "P-" + std::to_string(number) + " is out of place";
    }
    ++at;
  }
  return std::string();
}

using HostFireTest = PluginTest;

TEST_F(HostFireTest, SlowMetadataCallbackLosesNothing) {
  FakeHost* host = model_->host();
  host->SetMetadataAction([](const MetadataCall&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  });
  ASSERT_NO_FATAL_FAILURE(StartModel({{kChannel, "3"}}));

  // 200 frames in 200 writes, much faster than the host takes them: the
  // stream waits in the sockets.
  FrameLedger ledger;
  std::vector<std::string> writes;
  for (int i = 0; i < 200; ++i) {
    writes.push_back(PlateFrame("3", "SLOW-" + std::to_string(i)));
    ledger.Record(writes.back(), true);
    writes.back() += "\r\n";
  }
  ASSERT_EQ(server_->SendChunks(writes, 2), 1);
  ASSERT_TRUE(host->WaitForText(kChannel, ledger.MustArrive().back(), 60000));
  const LedgerReport report = ledger.Check(host->Metadata(), kChannel);
  EXPECT_TRUE(report.Clean()) << report.Describe();
  EXPECT_EQ(report.delivered, 200u);
  EXPECT_EQ(model_->State(), 1);
  EXPECT_EQ(
      host->AwaitCodes({kNotifyConnectionRestored, kNotifyConnectionRestored}),
      "");

  // A stop while a backlog waits: it returns, and nothing comes after it.
  FrameLedger backlog;
  writes.clear();
  for (int i = 0; i < 100; ++i) {
    writes.push_back(PlateFrame("3", "LATE-" + std::to_string(i)));
    backlog.Record(writes.back(), false);
    writes.back() += "\r\n";
  }
  ASSERT_EQ(server_->SendChunks(writes, 0), 1);
  ASSERT_TRUE(host->WaitForMetadata(201, kPromptMs));
  const Clock::time_point asked = Clock::now();
  {
    HangGuard guard("StopModel(true) behind a slow host", kCallTimeoutMs);
    EXPECT_TRUE(model_->model()->StopModel(true));
  }
  // The stop is answered between two frames, not after the whole backlog
  // (100 frames x 50 ms); a generous bound that only proves it.
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() -
                                                                  asked)
                .count(),
            2500);
  const size_t stopped_at = host->Metadata().size();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(host->Metadata().size(), stopped_at);
  const std::vector<MetadataCall> all = host->Metadata();
  const std::vector<MetadataCall> late(all.begin() + 200, all.end());
  const LedgerReport late_report = backlog.Check(late, kChannel);
  EXPECT_TRUE(late_report.Clean()) << late_report.Describe();
}

// What the host's calls from inside a callback returned.
struct InsideResults {
  std::mutex mutex;
  std::vector<bool> results;  // StopModel(true), CloseModel, per callback
};

TEST_F(HostFireTest, StopAndCloseFromTheStopCodeRefuseAtOnce) {
  // The worker sends 3600 while it handles a stop; a host that answers it by
  // stopping or closing must not wait for that same worker.
  const struct {
    const char* name;
    bool close;  // the host ends with CloseModel instead of StopModel(true)
  } kStops[] = {
      {"StopModel(true)", false},
      {"CloseModel on a running model", true},
  };
  for (const auto& stop : kStops) {
    SCOPED_TRACE(stop.name);
    std::unique_ptr<HostedModel> model =
        NewModel(kModelId + 1 + (stop.close ? 1 : 0));
    ASSERT_NE(model, nullptr);
    InsideResults inside;
    IPluginModel2* plugin = model->model();
    model->host()->SetNotifyAction([plugin, &inside](const NotifyCall& call) {
      if (call.code != kNotifyConnectionLost) return;
      const bool stopped = plugin->StopModel(true);
      const bool closed = plugin->CloseModel();
      std::lock_guard<std::mutex> lock(inside.mutex);
      inside.results.push_back(stopped);
      inside.results.push_back(closed);
    });
    ASSERT_NO_FATAL_FAILURE(StartOn(model.get(), server_.get(), {{10, "3"}}));
    {
      HangGuard guard(stop.name, kCallTimeoutMs);
      EXPECT_TRUE(stop.close ? plugin->CloseModel() : plugin->StopModel(true));
    }
    EXPECT_EQ(model->State(), 0);
    {
      HangGuard guard("CloseModel after the stop", kCallTimeoutMs);
      EXPECT_TRUE(plugin->CloseModel());
    }
    // The 3600, and the calls inside it, may follow StopModel(true); the
    // close has ended the worker that ran them.
    {
      std::lock_guard<std::mutex> lock(inside.mutex);
      EXPECT_EQ(inside.results, (std::vector<bool>{false, false}));
    }
    EXPECT_EQ(model->host()->AwaitCodes({kNotifyConnectionRestored,
                                         kNotifyConnectionRestored,
                                         kNotifyConnectionLost}),
              "");
  }
}

TEST_F(HostFireTest, ReleaseFromInsideEitherCallbackIsRefused) {
  // The model's own thread still runs in it: releasing it there would free
  // the model under that thread. The model goes on as if nothing happened.
  const struct {
    const char* name;
    bool from_metadata;  // else from the 3601 of the worker
  } kPlaces[] = {
      {"metadata callback on the receiver thread", true},
      {"notify callback on the worker thread", false},
  };
  int64_t id = kModelId + 10;
  for (const auto& place : kPlaces) {
    SCOPED_TRACE(place.name);
    std::unique_ptr<HostedModel> model = NewModel(++id);
    ASSERT_NE(model, nullptr);
    IPluginModel2* plugin = model->model();
    const ReleasePluginModelFn release = library().release();
    std::atomic<int> released{-1};
    const auto try_release = [&] {
      int expected = -1;
      const bool result = release(plugin);
      released.compare_exchange_strong(expected, result ? 1 : 0);
    };
    if (place.from_metadata) {
      model->host()->SetMetadataAction(
          [&](const MetadataCall&) { try_release(); });
    } else {
      model->host()->SetNotifyAction([&](const NotifyCall& call) {
        if (call.code == kNotifyConnectionRestored) try_release();
      });
    }
    ASSERT_NO_FATAL_FAILURE(StartOn(model.get(), server_.get(), {{10, "3"}}));
    Send(PlateFrame("3", "R-1"));
    ASSERT_TRUE(model->host()->WaitForMetadata(1, kPromptMs));
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(kPromptMs);
    while (released.load() < 0 && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(released.load(), 0);
    // Still whole: it delivers, stops and closes as before.
    Send(PlateFrame("3", "R-2"));
    EXPECT_TRUE(model->host()->WaitForMetadata(2, kPromptMs));
    EXPECT_EQ(model->State(), 1);
    HangGuard guard("StopModel after a refused release", kCallTimeoutMs);
    EXPECT_TRUE(plugin->StopModel(true));
    EXPECT_TRUE(plugin->CloseModel());
  }
}

TEST_F(HostFireTest, CallbacksReRegisteredWhileFramesFlow) {
  std::unique_ptr<SubstituteServer> feeding = NewFeedingServer(500);
  ASSERT_NE(feeding, nullptr);
  // Declared before the model is released below, so they outlive its calls.
  std::vector<std::unique_ptr<FakeHost>> hosts;
  hosts.push_back(nullptr);  // slot 0 is the fixture's own host
  for (int i = 1; i <= 20; ++i) hosts.push_back(std::make_unique<FakeHost>());
  auto host_at = [&](size_t i) {
    return i == 0 ? model_->host() : hosts[i].get();
  };
  ASSERT_NO_FATAL_FAILURE(StartOn(model_.get(), feeding.get(), {{10, "3"}}));
  ASSERT_TRUE(model_->host()->WaitForMetadata(10, kPromptMs));

  IPluginModel2* plugin = model_->model();
  for (size_t i = 1; i < hosts.size(); ++i) {
    ASSERT_TRUE(plugin->SetMetadataCallback(&FakeHost::OnMetadata, host_at(i)));
    ASSERT_TRUE(plugin->SetNotifyCallback(&FakeHost::OnNotify, host_at(i)));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  // Once the last registration has returned, frames go to the last host.
  ASSERT_TRUE(hosts.back()->WaitForMetadata(10, kPromptMs));
  {
    HangGuard guard("StopModel(true) after re-registering", kCallTimeoutMs);
    EXPECT_TRUE(plugin->StopModel(true));
  }
  EXPECT_TRUE(hosts.back()->WaitForCode(kNotifyConnectionLost, 1, kPromptMs));

  // Hosts in registration order saw consecutive stretches of one stream.
  std::vector<int64_t> all;
  int64_t last_of_previous = 0;
  for (size_t i = 0; i < hosts.size(); ++i) {
    SCOPED_TRACE("host " + std::to_string(i));
    const std::vector<int64_t> numbers =
        FeedNumbers(host_at(i)->Metadata(), kChannel);
    if (numbers.empty()) continue;
    EXPECT_GT(numbers.front(), last_of_previous);
    last_of_previous = numbers.back();
    all.insert(all.end(), numbers.begin(), numbers.end());
  }
  EXPECT_EQ(GapsIn(all, 1), "");
  EXPECT_GT(all.size(), 20u);
  model_->Release();
}

TEST_F(HostFireTest, HostThreadsChangeChannelsAndSettingsWhileFramesFlow) {
  std::unique_ptr<SubstituteServer> feeding = NewFeedingServer(500);
  ASSERT_NE(feeding, nullptr);
  // 10 stays at 3 throughout; 20 flips between 3 and 4; 1000-1007 come and
  // go at 3; children of 20 come and go and never receive.
  ASSERT_NO_FATAL_FAILURE(
      StartOn(model_.get(), feeding.get(), {{10, "3"}, {20, "3"}}));
  FakeHost* host = model_->host();
  ASSERT_TRUE(host->WaitForMetadata(10, kPromptMs));
  IPluginModel2* plugin = model_->model();
  const int64_t model_id = kModelId;
  const char* plate = HostedModel::kPlateChannelType;
  const uint16_t port = feeding->port();

  std::atomic<bool> done{false};
  std::atomic<int64_t> calls{0};
  auto global_id = [](const std::string& value) {
    PropertyValueRecord record;
    StoreFieldText(ModelSession::kGlobalIdSetting, record.name);
    StoreFieldText(value, record.value);
    return record;
  };
  std::vector<std::thread> threads;
  threads.emplace_back([&] {  // top-level channels come and go
    for (int64_t i = 0; !done.load(); ++i) {
      const int64_t id = 1000 + i % 8;
      const PropertyValueRecord record = global_id("3");
      if (i % 2 == 0) {
        plugin->AddChannel(model_id, id, plate);
        plugin->SetChannelSettings(id, &record, 1);
      } else {
        plugin->RemoveChannel(model_id, 1000 + (i + 3) % 8);
      }
      calls.fetch_add(1);
    }
  });
  threads.emplace_back([&] {  // one channel changes its number and flag
    for (int64_t i = 0; !done.load(); ++i) {
      const PropertyValueRecord record = global_id(i % 2 == 0 ? "4" : "3");
      plugin->SetChannelSettings(20, &record, 1);
      plugin->SetChannelEnabled(20, i % 3 != 0);
      bool enabled = false;
      plugin->GetChannelEnabled(20, &enabled);
      PropertyValueRecord out[4];
      plugin->GetChannelSettings(20, out, 4);
      calls.fetch_add(1);
    }
  });
  threads.emplace_back([&] {  // child channels come and go
    for (int64_t i = 0; !done.load(); ++i) {
      const int64_t child = 2000 + i % 4;
      plugin->AddChannel(20, child, plate);
      const PropertyValueRecord record = global_id("3");
      plugin->SetChannelSettings(child, &record, 1);
      int count = 0;
      plugin->GetChildChannelCount(20, &count);
      plugin->RemoveChannel(20, 2000 + (i + 2) % 4);
      calls.fetch_add(1);
    }
  });
  threads.emplace_back([&] {  // model settings and every description
    for (int64_t i = 0; !done.load(); ++i) {
      PropertyValueRecord settings[2];
      StoreFieldText("ModelLPRServerIP", settings[0].name);
      StoreFieldText("127.0.0.1", settings[0].value);
      StoreFieldText("ModelLPRServerPort", settings[1].name);
      StoreFieldText(std::to_string(port), settings[1].value);
      plugin->SetModelSettings(settings, 2);
      int count = 0;
      plugin->GetModelSettingCount(&count);
      PropertyValueRecord read[8];
      plugin->GetModelSettings(read, count < 8 ? count : 8);
      PropertyDescriptionRecord* models = nullptr;
      if (plugin->GetModelPropertyInfos(&models, &count)) {
        plugin->FreeModelPropertyInfos(&models, count);
      }
      ChannelTypeDescriptionRecord* types = nullptr;
      if (plugin->GetChannelPropertyInfos(&types, &count)) {
        plugin->FreeChannelPropertyInfos(&types, count);
      }
      MetadataSchema* schemas = nullptr;
      if (plugin->GetMetadataSchemas(&schemas, &count)) {
        plugin->FreeMetadataSchemas(&schemas, count);
      }
      unsigned index = 0;
      plugin->FindChildChannel(model_id, 10, &index);
      calls.fetch_add(1);
    }
  });
  {
    HangGuard guard("host threads changing the model while frames flow",
                    kCallTimeoutMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    done.store(true);
    for (std::thread& thread : threads) thread.join();
    EXPECT_TRUE(plugin->StopModel(true));
  }
  EXPECT_GT(calls.load(), 100);

  const std::vector<MetadataCall> received = host->Metadata();
  const std::vector<int64_t> stable = FeedNumbers(received, 10);
  // The untouched channel got the whole stream while the others churned.
  EXPECT_EQ(GapsIn(stable, 1), "");
  EXPECT_GT(stable.size(), 100u);
  std::vector<int64_t> churned = {20};
  for (int64_t id = 1000; id < 1008; ++id) churned.push_back(id);
  for (int64_t channel : churned) {
    SCOPED_TRACE("channel " + std::to_string(channel));
    EXPECT_EQ(NotASubsequence(FeedNumbers(received, channel), stable), "");
  }
  for (const MetadataCall& call : received) {
    EXPECT_LT(call.channel_id, 2000) << "a child channel received a frame";
  }
  EXPECT_EQ(
      model_->session()->ModelSettings(),
      (std::vector<Setting>{{"ModelLPRServerIP", "127.0.0.1"},
                            {"ModelLPRServerPort", std::to_string(port)}}));
  EXPECT_EQ(
      host->AwaitCodes({kNotifyConnectionRestored, kNotifyConnectionRestored,
                        kNotifyConnectionLost}),
      "");
}

}  // namespace
}  // namespace e2e
