// Starting, stopping and closing as the host sees it: the codes it gets, the
// error texts of a failed start, no hang and no late metadata, and the
// model's refusal to wait for itself when called from inside a callback.
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "mds/plugin_model.h"
#include "server/traffic_feeder.h"
#include "tests/e2e/hang_guard.h"
#include "tests/e2e/plugin_test.h"

namespace e2e {
namespace {

using LifecycleTest = PluginTest;

constexpr int64_t kCallTimeoutMs = 20000;
// The system's status for a name it does not know, as the README and the
// Windows guide list it.
#if defined(_WIN32)
constexpr char kNameNotFoundText[] = "Unknow error (error code: 731001)";
#else
constexpr char kNameNotFoundText[] = "Unknow error (error code: 669998)";
#endif

TEST_F(LifecycleTest, FailedStartGivesErrorTextAndNoCode) {
  const uint16_t refusing_port = server_->port();
  ASSERT_TRUE(server_->StopListening());
  const struct {
    const char* name;
    std::vector<Setting> settings;
    const char* error_text;
  } kFailures[] = {
      {"nothing listens on the port",
       {{"ModelLPRServerIP", "127.0.0.1"},
        {"ModelLPRServerPort", std::to_string(refusing_port)}},
       "Failed to connect to target VED URI."},
      {"empty host",
       {{"ModelLPRServerIP", ""}},
       "Unknow error (error code: -1)"},
      {"a text the system's resolver refuses",
       {{"ModelLPRServerIP", "127.0.0.1:7000"}},
       kNameNotFoundText},
  };
  int64_t id = kModelId;
  for (const auto& failure : kFailures) {
    SCOPED_TRACE(failure.name);
    std::unique_ptr<HostedModel> model = NewModel(++id);
    ASSERT_NE(model, nullptr);
    std::string error;
    ASSERT_TRUE(model->session()->ApplySettings(failure.settings, &error))
        << error;
    EXPECT_FALSE(model->Start(&error));
    EXPECT_EQ(model->LastErrorText(), failure.error_text);
    EXPECT_EQ(model->State(), 0);
    // The stop is handled a cycle after the failed start, so every code the
    // start could have caused has been sent by the time it returns.
    EXPECT_TRUE(model->model()->StopModel(true));
    EXPECT_EQ(model->host()->AwaitCodes({}), "");
    EXPECT_TRUE(model->model()->CloseModel());
  }
}

TEST_F(LifecycleTest, StartSendsTwoRestoreCodesFromTwoThreads) {
  ASSERT_NO_FATAL_FAILURE(StartModel({{10, "3"}}));
  EXPECT_EQ(model_->State(), 1);
  FakeHost* host = model_->host();
  ASSERT_TRUE(host->WaitForCodes(2, kPromptMs));
  const std::string frame = PlateFrame("3", "P-1");
  Send(frame);
  ASSERT_TRUE(host->WaitForText(10, frame, kPromptMs));

  const std::vector<NotifyCall> codes = host->Notifications();
  ASSERT_EQ(codes.size(), 2u);
  std::set<std::thread::id> threads;
  for (const NotifyCall& call : codes) {
    EXPECT_EQ(call.code, kNotifyConnectionRestored);
    EXPECT_EQ(call.model_id, kModelId);
    EXPECT_NE(call.thread, std::this_thread::get_id());
    threads.insert(call.thread);
  }
  // One from the receiver as it connects, one from the worker as the state
  // changes; metadata comes on the receiver's.
  EXPECT_EQ(threads.size(), 2u);
  EXPECT_EQ(threads.count(host->Metadata().front().thread), 1u);

  // Starting again while running changes nothing and sends no code.
  EXPECT_TRUE(model_->model()->StartModel(true));
  EXPECT_TRUE(model_->model()->StopModel(true));
  ASSERT_TRUE(host->WaitForCode(kNotifyConnectionLost, 1, kPromptMs));
  EXPECT_EQ(
      host->AwaitCodes({kNotifyConnectionRestored, kNotifyConnectionRestored,
                        kNotifyConnectionLost}),
      "");
}

TEST_F(LifecycleTest, ServerSettingChangedWhileRunningCountsAtNextStart) {
  std::unique_ptr<SubstituteServer> next_server = NewServer();
  ASSERT_NE(next_server, nullptr);
  ASSERT_NO_FATAL_FAILURE(StartModel({{10, "3"}}));
  FakeHost* host = model_->host();
  std::string error;
  ASSERT_TRUE(model_->UseServer(next_server->port(), &error)) << error;

  // The running connection stays with the first server.
  const std::string first = PlateFrame("3", "P-FIRST");
  Send(first);
  ASSERT_TRUE(host->WaitForText(10, first, kPromptMs));
  EXPECT_EQ(next_server->ConnectionsAccepted(), 0);

  EXPECT_TRUE(model_->model()->StopModel(true));
  EXPECT_TRUE(model_->model()->StartModel(true));
  ASSERT_TRUE(next_server->WaitForClient(kPromptMs));
  const std::string next = PlateFrame("3", "P-NEXT");
  Send(next_server.get(), next);
  ASSERT_TRUE(host->WaitForText(10, next, kPromptMs));
  EXPECT_EQ(server_->ConnectionsAccepted(), 1);
  EXPECT_EQ(
      DeliveriesOf(host->Metadata()),
      (std::vector<std::string>{Delivery(10, first), Delivery(10, next)}));
}

// Stops (or only closes) a model while the server feeds it, and checks that
// nothing hangs and no metadata arrives once the calls have returned.
class StopWhileFlowingTest : public PluginTest,
                             public ::testing::WithParamInterface<bool> {};

TEST_P(StopWhileFlowingTest, NoHangAndNoMetadataAfterwards) {
  const bool stop_first = GetParam();
  std::unique_ptr<SubstituteServer> feeding = NewFeedingServer(500);
  ASSERT_NE(feeding, nullptr);
  ASSERT_NO_FATAL_FAILURE(StartOn(model_.get(), feeding.get(), {{10, "3"}}));
  FakeHost* host = model_->host();
  ASSERT_TRUE(host->WaitForMetadata(50, kPromptMs));

  IPluginModel2* model = model_->model();
  if (stop_first) {
    HangGuard guard("StopModel(true) while messages flow", kCallTimeoutMs);
    EXPECT_TRUE(model->StopModel(true));
  }
  const size_t after_stop = host->Metadata().size();
  {
    HangGuard guard("CloseModel while messages flow", kCallTimeoutMs);
    EXPECT_TRUE(model->CloseModel());
  }
  const size_t after_close = host->Metadata().size();
  if (stop_first) {
    EXPECT_EQ(after_close, after_stop);
  }
  EXPECT_EQ(model_->State(), 0);
  // A short look for late deliveries: there is no event to wait for.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(host->Metadata().size(), after_close);
  EXPECT_EQ(
      host->AwaitCodes({kNotifyConnectionRestored, kNotifyConnectionRestored,
                        kNotifyConnectionLost}),
      "");
}

INSTANTIATE_TEST_SUITE_P(StopOrClose, StopWhileFlowingTest,
                         ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return param.param ? "StopThenClose" : "CloseOnly";
                         });

TEST_F(LifecycleTest, CloseWhileAnotherHostThreadStopsAndStarts) {
  std::unique_ptr<SubstituteServer> feeding = NewFeedingServer(200);
  ASSERT_NE(feeding, nullptr);
  ASSERT_NO_FATAL_FAILURE(StartOn(model_.get(), feeding.get(), {{10, "3"}}));
  FakeHost* host = model_->host();
  ASSERT_TRUE(host->WaitForMetadata(10, kPromptMs));

  IPluginModel2* model = model_->model();
  std::atomic<bool> closing{false};
  std::atomic<int> rounds{0};
  std::thread racer([&] {
    while (!closing.load()) {
      model->StopModel(true);
      model->StartModel(true);
      rounds.fetch_add(1);
    }
  });
  const auto deadline = Clock::now() + std::chrono::milliseconds(kPromptMs);
  while (rounds.load() < 2 && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  {
    HangGuard guard("CloseModel racing StopModel/StartModel", kCallTimeoutMs);
    EXPECT_TRUE(model->CloseModel());
    closing.store(true);
    racer.join();
  }
  EXPECT_GE(rounds.load(), 2);
  EXPECT_EQ(model_->State(), 0);
  // Every start was matched by a stop, and nothing arrives once closed.
  EXPECT_EQ(host->CodeCount(kNotifyConnectionLost),
            host->CodeCount(kNotifyConnectionRestored) / 2);
  const size_t closed_count = host->Metadata().size();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(host->Metadata().size(), closed_count);
}

// What the host's calls from inside a callback returned.
struct InsideResults {
  std::mutex mutex;
  std::vector<bool> results;  // StopModel(true), CloseModel, per callback
  std::atomic<int> calls{0};
};

void CallStopAndClose(IPluginModel2* model, InsideResults* inside) {
  const bool stopped = model->StopModel(true);
  const bool closed = model->CloseModel();
  {
    std::lock_guard<std::mutex> lock(inside->mutex);
    inside->results.push_back(stopped);
    inside->results.push_back(closed);
  }
  inside->calls.fetch_add(1);
}

bool WaitForCalls(const InsideResults& inside, int count) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(kPromptMs);
  while (inside.calls.load() < count) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The stop that a callback asked for still happens; then the host's close
// ends the model, and the host has seen one life's codes.
void CloseAfterTheStopAskedFromInside(HostedModel* hosted, const char* what) {
  FakeHost* host = hosted->host();
  ASSERT_TRUE(host->WaitForCode(kNotifyConnectionLost, 1, kPromptMs));
  {
    HangGuard guard(what, kCallTimeoutMs);
    EXPECT_TRUE(hosted->model()->CloseModel());
  }
  EXPECT_EQ(hosted->State(), 0);
  EXPECT_EQ(
      host->AwaitCodes({kNotifyConnectionRestored, kNotifyConnectionRestored,
                        kNotifyConnectionLost}),
      "");
}

TEST_F(LifecycleTest, StopAndCloseFromMetadataCallbackRefuseAtOnce) {
  InsideResults inside;
  IPluginModel2* model = model_->model();
  model_->host()->SetMetadataAction([model, &inside](const MetadataCall&) {
    if (inside.calls.load() == 0) CallStopAndClose(model, &inside);
  });
  ASSERT_NO_FATAL_FAILURE(StartModel({{10, "3"}}));
  Send(PlateFrame("3", "P-1"));
  ASSERT_TRUE(WaitForCalls(inside, 1));
  {
    std::lock_guard<std::mutex> lock(inside.mutex);
    EXPECT_EQ(inside.results, (std::vector<bool>{false, false}));
  }
  ASSERT_NO_FATAL_FAILURE(CloseAfterTheStopAskedFromInside(
      model_.get(), "CloseModel after a callback asked to stop"));
}

TEST_F(LifecycleTest, StopAndCloseFromNotifyCallbackRefuseAtOnce) {
  InsideResults inside;
  IPluginModel2* model = model_->model();
  // Both restore codes of the start, from the receiver's thread and from
  // the worker's, call in.
  model_->host()->SetNotifyAction([model, &inside](const NotifyCall& call) {
    if (call.code == kNotifyConnectionRestored)
      CallStopAndClose(model, &inside);
  });
  std::string error;
  ASSERT_TRUE(model_->UseServer(server_->port(), &error)) << error;
  ASSERT_TRUE(model_->AddChannels({{10, "3"}}, &error)) << error;
  model_->Start(&error);  // the callbacks may stop it before it reports
  ASSERT_TRUE(WaitForCalls(inside, 2));
  {
    std::lock_guard<std::mutex> lock(inside.mutex);
    EXPECT_EQ(inside.results, (std::vector<bool>(4, false)));
  }
  ASSERT_NO_FATAL_FAILURE(CloseAfterTheStopAskedFromInside(
      model_.get(), "CloseModel after a notify callback asked to stop"));
}

}  // namespace
}  // namespace e2e
